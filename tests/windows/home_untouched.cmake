# Creates a fresh Wine prefix and plays one golden scenario in it, as the
# Windows tests do, for a user whose home is an empty folder, and fails when
# anything was written into that home or when a user folder of the prefix is
# a link. Every folder it makes is removed before it ends.
#
#   cmake -DPREFIX=<the tests' prefix> -DWINE=<wine> -DSESSION=<wine_session.sh>
#         -DGOLDEN=<golden.cmake> -DSCENARIO=<NAME.match> -DMODULE=<dll>
#         -DPROGRAM=<exe> -DWORK=<folder> -P home_untouched.cmake
#         -- <VAR=VALUE of the tests' Wine environment>...
#
# The Wine environment is taken as the tests use it, with PREFIX moved into
# a new folder of WORK.
cmake_minimum_required(VERSION 3.25)

foreach(required PREFIX WINE SESSION GOLDEN SCENARIO MODULE PROGRAM WORK)
  if(NOT ${required})
    message(FATAL_ERROR "home_untouched: -D${required}=... is required")
  endif()
endforeach()

string(RANDOM LENGTH 10 tag)
set(root "${WORK}/home-untouched-${tag}")
set(home "${root}/home")
set(prefix "${root}/prefix")
file(MAKE_DIRECTORY "${home}")

# The tests' Wine environment, every path of the prefix moved to the new one.
set(wine_env)
set(seen_separator FALSE)
math(EXPR last_arg "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last_arg})
  set(arg "${CMAKE_ARGV${i}}")
  if(seen_separator)
    string(FIND "${arg}" "=" at)
    if(NOT at EQUAL -1)
      string(SUBSTRING "${arg}" 0 ${at} name)
      math(EXPR at "${at} + 1")
      string(SUBSTRING "${arg}" ${at} -1 value)
      string(FIND "${value}/" "${PREFIX}/" in_prefix)
      if(in_prefix EQUAL 0)
        string(LENGTH "${PREFIX}" length)
        string(SUBSTRING "${value}" ${length} -1 rest)
        set(arg "${name}=${prefix}${rest}")
      endif()
    endif()
    list(APPEND wine_env "${arg}")
  elseif(arg STREQUAL "--")
    set(seen_separator TRUE)
  endif()
endforeach()
if(NOT "WINEPREFIX=${prefix}" IN_LIST wine_env)
  file(REMOVE_RECURSE "${root}")
  message(FATAL_ERROR "home_untouched: no WINEPREFIX=${PREFIX} among '${wine_env}'")
endif()

# The user as Wine would find them without our environment.
set(ENV{HOME} "${home}")
foreach(variable XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME TMPDIR)
  unset(ENV{${variable}})
endforeach()

set(failures "")
execute_process(COMMAND env ${wine_env} ${SESSION} start
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  string(APPEND failures "the Wine session did not start (${code}):\n${out}\n")
else()
  get_filename_component(folder "${SCENARIO}" DIRECTORY)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSCENARIO=${SCENARIO} -DMODULE=${MODULE} -P ${GOLDEN} -- env
            ${wine_env} ${WINE} ${PROGRAM}
    WORKING_DIRECTORY "${folder}"
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    string(APPEND failures "the golden scenario failed under Wine:\n${out}\n")
  endif()
endif()
execute_process(COMMAND env ${wine_env} ${SESSION} stop)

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
