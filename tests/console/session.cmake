# Plays one console session (see sessions.cmake):
#
#   cmake -DSESSION=<dir>/NAME.session -DMODULE=<path> -P session.cmake
#         -- [<launcher> <args>...] <program>
cmake_minimum_required(VERSION 3.25)

set(command)
set(seen_separator FALSE)
math(EXPR last_arg "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last_arg})
  if(seen_separator)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(seen_separator TRUE)
  endif()
endforeach()
if(NOT command OR NOT EXISTS "${SESSION}")
  message(FATAL_ERROR "session: usage: cmake -DSESSION=FILE -DMODULE=PATH -P session.cmake -- PROGRAM")
endif()

get_filename_component(folder "${SESSION}" DIRECTORY)
get_filename_component(name "${SESSION}" NAME_WE)

set(options)
set(expected_code 0)
file(STRINGS "${SESSION}" directives REGEX "^#@")
foreach(directive IN LISTS directives)
  if(directive MATCHES "^#@ args:(.*)$")
    separate_arguments(more UNIX_COMMAND "${CMAKE_MATCH_1}")
    list(APPEND options ${more})
  elseif(directive MATCHES "^#@ exit:[ \t]*([0-9]+)[ \t]*$")
    set(expected_code ${CMAKE_MATCH_1})
  else()
    message(FATAL_ERROR "session: ${name}.session: unknown directive '${directive}'")
  endif()
endforeach()

execute_process(
  COMMAND ${command} console --module "${MODULE}" ${options}
  INPUT_FILE "${SESSION}"
  OUTPUT_VARIABLE actual_out
  ERROR_VARIABLE actual_err
  RESULT_VARIABLE actual_code)
string(REPLACE "\r\n" "\n" actual_out "${actual_out}")
string(REPLACE "\r\n" "\n" actual_err "${actual_err}")

if("$ENV{ZANQUIL_GOLDEN_UPDATE}" STREQUAL "1")
  file(WRITE "${folder}/${name}.out" "${actual_out}")
  if(NOT actual_err STREQUAL "")
    string(REPLACE "${MODULE}" "@MODULE@" actual_err "${actual_err}")
    file(WRITE "${folder}/${name}.err" "${actual_err}")
  endif()
  message(STATUS "session: wrote the transcript of ${name} (exit status ${actual_code})")
  return()
endif()

set(failures "")
file(READ "${folder}/${name}.out" expected_out)
string(REPLACE "\r\n" "\n" expected_out "${expected_out}")
if(NOT actual_out STREQUAL expected_out)
  string(APPEND failures "standard output differs from ${name}.out\n"
         "--- expected:\n${expected_out}--- actual:\n${actual_out}")
endif()
if(EXISTS "${folder}/${name}.err")
  file(READ "${folder}/${name}.err" expected_err)
  string(REPLACE "\r\n" "\n" expected_err "${expected_err}")
  string(REPLACE "@MODULE@" "${MODULE}" expected_err "${expected_err}")
  if(NOT actual_err STREQUAL expected_err)
    string(APPEND failures "standard error differs from ${name}.err\n"
           "--- expected:\n${expected_err}--- actual:\n${actual_err}")
  endif()
endif()
if(NOT actual_code STREQUAL expected_code)
  string(APPEND failures "exit status ${actual_code}, expected ${expected_code}\n"
         "--- standard error:\n${actual_err}")
endif()
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "session: ${name}.session:\n${failures}")
endif()
