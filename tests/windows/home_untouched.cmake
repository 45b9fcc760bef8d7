# Makes a fresh Wine prefix through the build tree's launcher and plays one
# golden scenario in it, as the Windows tests do, for a user whose home is an
# empty folder, and fails when anything was written into that home or when a
# user folder of the prefix is a link. Every folder it makes is removed
# before it ends.
#
#   cmake -DWINE_RUN=<wine-run> -DGOLDEN=<golden.cmake> -DSCENARIO=<NAME.match>
#         -DMODULE=<dll> -DPROGRAM=<exe> -DWORK=<folder> -P home_untouched.cmake
cmake_minimum_required(VERSION 3.25)

foreach(required WINE_RUN GOLDEN SCENARIO MODULE PROGRAM WORK)
  if(NOT ${required})
    message(FATAL_ERROR "home_untouched: -D${required}=... is required")
  endif()
endforeach()

string(RANDOM LENGTH 10 tag)
set(root "${WORK}/home-untouched-${tag}")
set(home "${root}/home")
set(prefix "${root}/prefix")
file(MAKE_DIRECTORY "${home}")

# The user as Wine would find them without the launcher's environment, and
# the launcher told to use the fresh prefix.
set(ENV{HOME} "${home}")
foreach(variable XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME TMPDIR WINEPREFIX)
  unset(ENV{${variable}})
endforeach()
set(ENV{ZANQUIL_WINE_PREFIX} "${prefix}")

set(failures "")
execute_process(COMMAND ${WINE_RUN} --start
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  string(APPEND failures "the Wine session did not start (${code}):\n${out}\n")
elseif(NOT IS_DIRECTORY "${prefix}/drive_c/windows")
  string(APPEND failures "the launcher made no prefix in ${prefix}:\n${out}\n")
else()
  get_filename_component(folder "${SCENARIO}" DIRECTORY)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSCENARIO=${SCENARIO} -DMODULE=${MODULE} -P ${GOLDEN} -- ${WINE_RUN}
            ${PROGRAM}
    WORKING_DIRECTORY "${folder}"
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    string(APPEND failures "the golden scenario failed under Wine:\n${out}\n")
  endif()
endif()
execute_process(COMMAND ${WINE_RUN} --stop)

file(GLOB_RECURSE written LIST_DIRECTORIES true "${home}/*")
if(written)
  list(JOIN written "\n  " shown)
  string(APPEND failures "written into the home:\n  ${shown}\n")
endif()
file(GLOB user_folders LIST_DIRECTORIES true "${prefix}/drive_c/users/*/*")
if(NOT user_folders)
  string(APPEND failures "the fresh prefix has no user folders\n")
endif()
foreach(entry IN LISTS user_folders)
  if(IS_SYMLINK "${entry}")
    file(READ_SYMLINK "${entry}" target)
    string(APPEND failures "the prefix's user folder ${entry} links to ${target}\n")
  endif()
endforeach()

file(REMOVE_RECURSE "${root}")
if(EXISTS "${root}")
  string(APPEND failures "could not remove ${root}\n")
endif()
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "home_untouched: ${failures}")
endif()
message(STATUS "home_untouched: a fresh prefix and ${SCENARIO} left the home empty")
