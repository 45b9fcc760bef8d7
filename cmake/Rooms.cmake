# A room is one folder and one target. Its headers are named from the folder
# above it ("scenario/scenario.h", "validate/checks/check.h"), and only the
# target and what links it find them: each room's include root holds a link
# to that room's folder alone, so an include of a room the target does not
# link (directly or through what it links publicly) is not found, and the
# build stops there.
#
#   zanquil_room(TARGET BASE FOLDER)
#     BASE    the folder includes are named from (the host's, or the project)
#     FOLDER  the room's folder under BASE, as includes spell it
function(zanquil_room target base folder)
  set(root ${CMAKE_BINARY_DIR}/rooms/${target})
  set(link ${root}/${folder})
  set(original ${base}/${folder})
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} current)
    if(NOT current STREQUAL original)
      file(REMOVE ${link})
    endif()
  endif()
  if(NOT IS_SYMLINK ${link})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${original} ${link} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  elseif(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
