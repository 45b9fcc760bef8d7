# For the test scripts that run `validate`, included by them.

# zanquil_command_after_separator(<out>): the script's arguments after "--".
function(zanquil_command_after_separator out)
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
  set(${out} "${command}" PARENT_SCOPE)
endfunction()

# zanquil_check_names(<out> <program>...): the names of the validator's
# checks in their order, as `<program> validate --list` gives them.
function(zanquil_check_names out)
  execute_process(COMMAND ${ARGN} validate --list OUTPUT_VARIABLE listed RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "validate --list ended with ${status}")
  endif()
  # One check a line, "name: promise"; a promise may hold a semicolon.
  string(REPLACE "\r" "" listed "${listed}")
  string(STRIP "${listed}" listed)
  string(REPLACE ";" "," listed "${listed}")
  string(REPLACE "\n" ";" names "${listed}")
  list(TRANSFORM names REPLACE "^([^:]+): .*$" "\\1")
  set(${out} "${names}" PARENT_SCOPE)
endfunction()
