# The golden scenario suite: each scenario file of a folder is played through
# zanquil-host and its output compared with the transcript beside it.
#
#   zanquil_golden_tests(PREFIX <prefix> PROGRAM <target-or-path> MODULE <path>
#                        [LAUNCHER <command> <args>...]
#                        [DIRECTORY <folder>]          default: tests/golden
#                        [MODULES <name>=<path>...] [MAIN_MODULE_ONLY]
#                        [LABELS <label>...] [TIMEOUT <seconds>])
#
# adds one CTest test <prefix>.<NAME> per <folder>/<NAME>.match. The test runs
#
#   [LAUNCHER...] PROGRAM play --module MODULE [ARGS...] NAME.match
#
# in <folder>, so that messages name the scenario as NAME.match and hold no
# path of the machine, and passes when
#   - standard output equals NAME.out,
#   - the exit status equals the expected one (0 unless the scenario says),
#   - standard error equals NAME.err, when there is such a file (otherwise
#     standard error is not looked at, so a launcher may write to it).
# A CR before each LF of the output is ignored.
#
# The scenario file says more in lines of the form "#@ DIRECTIVE" (comments to
# zanquil-host, so the file still plays as it is):
#   #@ args: --echo --trace   options given before the scenario
#   #@ exit: 2                the expected exit status
#   #@ stdin                  the scenario is given as "-" on standard input
#   #@ module: NAME           play with the module given as NAME=PATH in
#                             MODULES instead of MODULE; without such a NAME
#                             the test is added but disabled; with
#                             MAIN_MODULE_ONLY it is left out, for a suite
#                             that proves MODULE alone
# In NAME.err, @MODULE@ stands for the module path given to the program and
# @ANY@ for any text within one line (for messages of the operating system).
#
# Setting the environment variable ZANQUIL_GOLDEN_UPDATE=1 when running the
# tests writes the actual output into NAME.out (and NAME.err, when standard
# error is not empty) instead of comparing: read every file it writes.
#
# zanquil_golden_runner(<variable>) sets <variable> to the runner's path, for
# tests that call it directly.
include_guard(GLOBAL)

function(zanquil_golden_runner variable)
  set(${variable} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/golden.cmake PARENT_SCOPE)
endfunction()

function(zanquil_golden_tests)
  cmake_parse_arguments(PARSE_ARGV 0 arg "MAIN_MODULE_ONLY" "PREFIX;PROGRAM;MODULE;DIRECTORY;TIMEOUT"
                        "LAUNCHER;MODULES;LABELS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zanquil_golden_tests: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  foreach(required PREFIX PROGRAM MODULE)
    if(NOT arg_${required})
      message(FATAL_ERROR "zanquil_golden_tests: ${required} is required")
    endif()
  endforeach()
  if(NOT arg_DIRECTORY)
    set(arg_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/golden)
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  if(TARGET ${arg_PROGRAM})
    set(program $<TARGET_FILE:${arg_PROGRAM}>)
  else()
    set(program ${arg_PROGRAM})
  endif()

  zanquil_golden_runner(runner)
  set(module_names)
  foreach(entry IN LISTS arg_MODULES)
    if(NOT entry MATCHES "^([A-Za-z0-9_]+)=(.+)$")
      message(FATAL_ERROR "zanquil_golden_tests: MODULES takes NAME=PATH, not '${entry}'")
    endif()
    list(APPEND module_names ${CMAKE_MATCH_1})
    set(module_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endforeach()

  file(GLOB scenarios CONFIGURE_DEPENDS ${arg_DIRECTORY}/*.match)
  if(NOT scenarios)
    message(FATAL_ERROR "zanquil_golden_tests: no *.match file in ${arg_DIRECTORY}")
  endif()
  foreach(scenario IN LISTS scenarios)
    get_filename_component(name ${scenario} NAME_WE)
    # The module directive is read here; a change to it must reconfigure.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${scenario})
    set(module ${arg_MODULE})
    set(disabled FALSE)
    file(STRINGS ${scenario} module_lines REGEX "^#@ module:")
    if(module_lines AND arg_MAIN_MODULE_ONLY)
      continue()
    elseif(module_lines)
      string(REGEX REPLACE "^#@ module:[ \t]*([^ \t]*).*$" "\\1" wanted "${module_lines}")
      if(wanted IN_LIST module_names)
        set(module ${module_${wanted}})
      else()
        set(disabled TRUE)
      endif()
    endif()
    set(test ${arg_PREFIX}.${name})
    add_test(NAME ${test}
             COMMAND ${CMAKE_COMMAND} -DSCENARIO=${scenario} -DMODULE=${module}
                     -P ${runner} -- ${arg_LAUNCHER}
                     ${program}
             WORKING_DIRECTORY ${arg_DIRECTORY})
    set_tests_properties(${test} PROPERTIES
      LABELS "golden;${arg_LABELS}"
      TIMEOUT ${arg_TIMEOUT}
      DISABLED ${disabled})
  endforeach()
endfunction()
