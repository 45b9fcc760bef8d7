# Plays one golden scenario and compares what the program wrote with the
# expected transcript (the convention is described in GoldenTests.cmake).
#
#   cmake -DSCENARIO=<dir>/NAME.match [-DMODULE=<path>] [-DSUBCOMMAND=console]
#         -P golden.cmake -- [<launcher> <args>...] <program>
#
# Without MODULE (or with it empty) no --module is given and the program
# loads its default module. Runs in the scenario's folder. With
# SUBCOMMAND=console the file is a typed console session, given on standard
# input to `console` instead of played by `play`.
cmake_minimum_required(VERSION 3.25)

if(NOT SCENARIO OR NOT EXISTS "${SCENARIO}")
  message(FATAL_ERROR "golden: no scenario file '${SCENARIO}'")
endif()

# The command to run: every argument after "--".
include(${CMAKE_CURRENT_LIST_DIR}/ScriptCommand.cmake)
zanquil_command_after_separator(command)
if(NOT command)
  message(FATAL_ERROR "golden: no program given after --")
endif()

get_filename_component(folder "${SCENARIO}" DIRECTORY)
get_filename_component(file_name "${SCENARIO}" NAME)
get_filename_component(name "${SCENARIO}" NAME_WE)

# The directives.
set(options)
set(expected_code 0)
set(from_stdin FALSE)
file(STRINGS "${SCENARIO}" directives REGEX "^#@")
foreach(directive IN LISTS directives)
  if(directive MATCHES "^#@ args:(.*)$")
    separate_arguments(more UNIX_COMMAND "${CMAKE_MATCH_1}")
    list(APPEND options ${more})
  elseif(directive MATCHES "^#@ exit:[ \t]*([0-9]+)[ \t]*$")
    set(expected_code ${CMAKE_MATCH_1})
  elseif(directive MATCHES "^#@ stdin[ \t]*$")
    set(from_stdin TRUE)
  elseif(directive MATCHES "^#@ module:")
    # Chosen when the test was added.
  else()
    message(FATAL_ERROR "golden: ${file_name}: unknown directive '${directive}'")
  endif()
endforeach()

if(NOT SUBCOMMAND)
  set(SUBCOMMAND play)
endif()
set(module_options)
if(MODULE)
  set(module_options --module "${MODULE}")
endif()
if(SUBCOMMAND STREQUAL "console")
  set(input INPUT_FILE "${SCENARIO}")
  set(scenario_argument)
elseif(from_stdin)
  set(input INPUT_FILE "${SCENARIO}")
  set(scenario_argument -)
else()
  set(input)
  set(scenario_argument "${file_name}")
endif()

execute_process(
  COMMAND ${command} ${SUBCOMMAND} ${module_options} ${options} ${scenario_argument}
  WORKING_DIRECTORY "${folder}"
  ${input}
  OUTPUT_VARIABLE actual_out
  ERROR_VARIABLE actual_err
  RESULT_VARIABLE actual_code)
string(REPLACE "\r\n" "\n" actual_out "${actual_out}")
string(REPLACE "\r\n" "\n" actual_err "${actual_err}")

# The number of the first line where two texts differ.
function(first_difference a b result)
  set(line 1)
  while(TRUE)
    string(FIND "${a}" "\n" at_a)
    string(FIND "${b}" "\n" at_b)
    if(at_a EQUAL -1 OR at_b EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${a}" 0 ${at_a} line_a)
    string(SUBSTRING "${b}" 0 ${at_b} line_b)
    if(NOT line_a STREQUAL line_b)
      break()
    endif()
    math(EXPR at_a "${at_a} + 1")
    math(EXPR at_b "${at_b} + 1")
    string(SUBSTRING "${a}" ${at_a} -1 a)
    string(SUBSTRING "${b}" ${at_b} -1 b)
    math(EXPR line "${line} + 1")
  endwhile()
  set(${result} ${line} PARENT_SCOPE)
endfunction()

# Whether text matches a pattern in which @ANY@ stands for any text within one
# line. Each piece after a wildcard is matched at its first occurrence.
function(matches_pattern text pattern result)
  set(${result} FALSE PARENT_SCOPE)
  string(FIND "${pattern}" "@ANY@" at)
  if(at EQUAL -1)
    if(text STREQUAL pattern)
      set(${result} TRUE PARENT_SCOPE)
    endif()
    return()
  endif()
  string(SUBSTRING "${pattern}" 0 ${at} piece)
  string(LENGTH "${piece}" length)
  string(SUBSTRING "${text}" 0 ${length} head)
  if(NOT head STREQUAL piece)
    return()
  endif()
  string(SUBSTRING "${text}" ${length} -1 text)
  math(EXPR at "${at} + 5")
  string(SUBSTRING "${pattern}" ${at} -1 pattern)
  while(TRUE)
    string(FIND "${pattern}" "@ANY@" at)
    if(at EQUAL -1)
      set(piece "${pattern}")
    else()
      string(SUBSTRING "${pattern}" 0 ${at} piece)
    endif()
    string(LENGTH "${piece}" length)
    string(LENGTH "${text}" text_length)
    if(at EQUAL -1)
      # The last piece ends the text.
      math(EXPR found "${text_length} - ${length}")
      if(found LESS 0)
        return()
      endif()
      string(SUBSTRING "${text}" ${found} -1 tail)
      if(NOT tail STREQUAL piece)
        return()
      endif()
    else()
      if(piece STREQUAL "")
        set(found 0)
      else()
        string(FIND "${text}" "${piece}" found)
        if(found EQUAL -1)
          return()
        endif()
      endif()
    endif()
    string(SUBSTRING "${text}" 0 ${found} skipped)
    string(FIND "${skipped}" "\n" newline)
    if(NOT newline EQUAL -1)
      return()
    endif()
    if(at EQUAL -1)
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
    math(EXPR found "${found} + ${length}")
    string(SUBSTRING "${text}" ${found} -1 text)
    math(EXPR at "${at} + 5")
    string(SUBSTRING "${pattern}" ${at} -1 pattern)
  endwhile()
endfunction()

# The expected standard error as a pattern, @MODULE@ made the module's path.
function(read_expected_err result)
  file(READ "${folder}/${name}.err" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "@MODULE@" "${MODULE}" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# Writing the transcripts again keeps an expected error that still matches,
# so that its hand-written @ANY@ stays.
if("$ENV{ZANQUIL_GOLDEN_UPDATE}" STREQUAL "1")
  file(WRITE "${folder}/${name}.out" "${actual_out}")
  set(err_kept FALSE)
  if(EXISTS "${folder}/${name}.err")
    read_expected_err(expected_err)
    matches_pattern("${actual_err}" "${expected_err}" err_kept)
  endif()
  if(NOT actual_err STREQUAL "" AND NOT err_kept)
    if(MODULE)
      string(REPLACE "${MODULE}" "@MODULE@" actual_err "${actual_err}")
    endif()
    file(WRITE "${folder}/${name}.err" "${actual_err}")
  endif()
  message(STATUS "golden: wrote the transcript of ${file_name} (exit status ${actual_code})")
  return()
endif()

set(failures "")

if(NOT EXISTS "${folder}/${name}.out")
  string(APPEND failures "no expected output ${name}.out\n")
else()
  file(READ "${folder}/${name}.out" expected_out)
  string(REPLACE "\r\n" "\n" expected_out "${expected_out}")
  if(NOT actual_out STREQUAL expected_out)
    first_difference("${expected_out}" "${actual_out}" line)
    string(APPEND failures "standard output differs from ${name}.out at line ${line}\n"
           "--- expected standard output:\n${expected_out}"
           "--- actual standard output:\n${actual_out}")
  endif()
endif()

if(NOT actual_code STREQUAL expected_code)
  string(APPEND failures "exit status ${actual_code}, expected ${expected_code}\n")
endif()

if(EXISTS "${folder}/${name}.err")
  read_expected_err(expected_err)
  matches_pattern("${actual_err}" "${expected_err}" err_matches)
  if(NOT err_matches)
    string(APPEND failures "standard error differs from ${name}.err\n"
           "--- expected standard error:\n${expected_err}"
           "--- actual standard error:\n${actual_err}")
  endif()
endif()

if(NOT failures STREQUAL "")
  list(JOIN command " " shown)
  list(JOIN module_options " " shown_module)
  list(JOIN options " " shown_options)
  if(NOT EXISTS "${folder}/${name}.err")
    string(APPEND failures "--- standard error (not compared):\n${actual_err}")
  endif()
  message(FATAL_ERROR "golden: ${file_name}: in ${folder}: "
          "${shown} ${SUBCOMMAND} ${shown_module} ${shown_options} ${scenario_argument}\n${failures}")
endif()
