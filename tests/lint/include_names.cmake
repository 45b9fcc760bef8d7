# cmake -DROOT=<source folder> -P include_names.cmake: every include under
# host/ names its file's path from host/ ("scenario/scenario.h",
# "validate/checks/check.h"; the model's from the project, "model/agreement.h";
# the SDK's from its include folder), so that the build's rooms, not the
# folder a file happens to sit in, decide what it may include; none climbs
# out of its folder with "..".
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "include_names: -DROOT=... is required")
endif()
file(GLOB_RECURSE sources "${ROOT}/host/*.h" "${ROOT}/host/*.cpp")
set(wrong "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" named "${line}")
    set(found FALSE)
    foreach(base IN ITEMS "${ROOT}/host" "${ROOT}/sdk/include" "${ROOT}")
      if(EXISTS "${base}/${named}" AND (NOT base STREQUAL ROOT OR named MATCHES "^model/"))
        set(found TRUE)
      endif()
    endforeach()
    if(named MATCHES "\\.\\." OR NOT named MATCHES "/" OR NOT found)
      list(APPEND wrong "${source}: ${line}")
    endif()
  endforeach()
endforeach()
if(wrong)
  list(JOIN wrong "\n  " shown)
  message(FATAL_ERROR "include_names: these includes name no file's path from host/ "
                      "(write \"scenario/scenario.h\", \"validate/checks/check.h\"):\n  ${shown}")
endif()
list(LENGTH sources count)
message(STATUS "include_names: ${count} files, every include names its room")
