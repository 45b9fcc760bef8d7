# Runs `validate` and holds its output to what the test expects, with the
# counts taken from the validator's own list of checks, so that a check
# added to it needs no test edited to count it.
#
#   cmake -DEXPECTATIONS=<file> -P validate_run.cmake -- [<launcher>...] <program> validate <argument>...
#
# The file (written by zanquil_validate_run) sets `others` to "pass" or
# "fail", `named` to the checks that go the other way, and may set `expect`
# and `reject`, regular expressions the output must and must not match.
cmake_minimum_required(VERSION 3.25)

include(${EXPECTATIONS})

include(${CMAKE_CURRENT_LIST_DIR}/check_names.cmake)
# The program is what comes before its subcommand.
zanquil_command_after_separator(command)
list(FIND command validate at)
if(at LESS 1)
  message(FATAL_ERROR "validate_run: no `<program> validate` after --")
endif()
list(SUBLIST command 0 ${at} program)

zanquil_check_names(names ${program})
foreach(name IN LISTS named)
  if(NOT name IN_LIST names)
    message(FATAL_ERROR "validate_run: validate --list has no check '${name}'")
  endif()
endforeach()

execute_process(COMMAND ${command} OUTPUT_VARIABLE output ERROR_VARIABLE errors)
string(REPLACE "\r" "" output "${output}")
set(everything "${output}${errors}")
set(problems "")

# Each check's verdict, and the summary they add up to.
set(passed 0)
set(failed 0)
foreach(name IN LISTS names)
  if(name IN_LIST named)
    set(word FAIL)
    if(others STREQUAL "fail")
      set(word PASS)
    endif()
  else()
    set(word PASS)
    if(others STREQUAL "fail")
      set(word FAIL)
    endif()
  endif()
  if(word STREQUAL "PASS")
    math(EXPR passed "${passed} + 1")
  else()
    math(EXPR failed "${failed} + 1")
  endif()
  if(NOT output MATCHES "(^|\n)${word} ${name}:")
    string(APPEND problems "expected a line '${word} ${name}: ...'\n")
  endif()
endforeach()
set(summary "${passed} passed, ${failed} failed")
if(NOT output MATCHES "(^|\n)${summary}\n$")
  string(APPEND problems "expected the output to end with '${summary}'\n")
endif()
if(DEFINED expect AND NOT everything MATCHES "${expect}")
  string(APPEND problems "expected the output to match:\n${expect}\n")
endif()
if(DEFINED reject AND everything MATCHES "${reject}")
  string(APPEND problems "expected the output not to match:\n${reject}\n")
endif()

if(problems)
  message(FATAL_ERROR "${problems}--- output of ${command}\n${everything}")
endif()
