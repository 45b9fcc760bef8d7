# For the test scripts that run `validate`, included by them.

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ScriptCommand.cmake)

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
