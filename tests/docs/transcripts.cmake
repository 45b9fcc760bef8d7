# cmake -DHOST=zanquil-host -DMODULE=<module> -DROOT=<source folder>
#       -DWORK=<folder> -P transcripts.cmake: every transcript README.md shows
# of build/bin/zanquil-host is what the program writes. A transcript is a
# fenced block holding a line "[$ ]build/[demo/]bin/zanquil-host SUBCOMMAND ARGS...":
# the lines after it are the program's standard output, except those that
# start with the console's prompt, which are typed (the rest of the line is
# the input).
cmake_minimum_required(VERSION 3.25)
foreach(required HOST MODULE ROOT WORK)
  if(NOT ${required})
    message(FATAL_ERROR "transcripts: -D${required}=... is required")
  endif()
endforeach()

set(prompt "zanquil> ")
string(LENGTH "${prompt}" prompt_length)
file(STRINGS "${ROOT}/README.md" lines)
set(failures "")
set(count 0)
set(in_block FALSE)
set(command "")

function(check_transcript command input expected)
  separate_arguments(words UNIX_COMMAND "${command}")
  list(POP_FRONT words subcommand)
  set(input_file "${WORK}/transcript-input.txt")
  file(WRITE "${input_file}" "${input}")
  execute_process(COMMAND ${HOST} ${subcommand} --module ${MODULE} ${words}
                  WORKING_DIRECTORY "${ROOT}" INPUT_FILE "${input_file}"
                  OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE code)
  file(REMOVE "${input_file}")
  if(NOT actual STREQUAL expected OR NOT code EQUAL 0 OR NOT errors STREQUAL "")
    set(failures "${failures}README.md, build/bin/zanquil-host ${command} (exit ${code}):\n--- shown\n${expected}--- written\n${actual}${errors}\n" PARENT_SCOPE)
  endif()
endfunction()

foreach(line IN LISTS lines)
  if(line MATCHES "^```")
    if(in_block AND NOT command STREQUAL "")
      check_transcript("${command}" "${input}" "${expected}")
      math(EXPR count "${count} + 1")
    endif()
    if(in_block)
      set(in_block FALSE)
    else()
      set(in_block TRUE)
    endif()
    set(command "")
    set(input "")
    set(expected "")
  elseif(in_block AND line MATCHES "^(\\$ )?build/(demo/)?bin/zanquil-host (.*)$")
    set(command "${CMAKE_MATCH_3}")
  elseif(in_block AND NOT command STREQUAL "")
    string(FIND "${line}" "${prompt}" at)
    if(at EQUAL 0)
      string(SUBSTRING "${line}" ${prompt_length} -1 typed)
      string(APPEND input "${typed}\n")
    else()
      string(APPEND expected "${line}\n")
    endif()
  endif()
endforeach()

if(count LESS 2)
  string(APPEND failures "README.md shows ${count} transcripts of build/bin/zanquil-host, "
                         "where the demo's and the console's were expected\n")
endif()
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "transcripts:\n${failures}")
endif()
message(STATUS "transcripts: the ${count} transcripts of README.md are what the program writes")
