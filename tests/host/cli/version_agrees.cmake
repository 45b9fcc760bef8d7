# zanquil-host --version says the version the module's record carries, as
# validate's record check reads it from the module file: a version lost on
# its way into either leaves the two apart or empty.
#
#   cmake -DPROGRAM=<zanquil-host> -DMODULE=<module> -P version_agrees.cmake
#         [-- <launcher>...]
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/ScriptCommand.cmake)
zanquil_command_after_separator(launcher)

execute_process(COMMAND ${launcher} ${PROGRAM} --version RESULT_VARIABLE status
                OUTPUT_VARIABLE said ERROR_VARIABLE errors)
string(STRIP "${said}" said)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --version exited ${status}: ${said}${errors}")
endif()

execute_process(COMMAND ${launcher} ${PROGRAM} validate --module ${MODULE} --check record
                        --load-time-limit 10000
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE errors)
if(NOT report MATCHES "(^|\n)PASS record: [^\n]* version \"([0-9]+(\\.[0-9]+)*)\"")
  message(FATAL_ERROR "validate --check record (exit ${status}) names no version of "
                      "${MODULE}:\n${report}${errors}")
endif()
set(recorded ${CMAKE_MATCH_2})

if(NOT said STREQUAL "zanquil-host ${recorded}")
  message(FATAL_ERROR "--version says \"${said}\", the module's record \"${recorded}\": "
                      "expected \"zanquil-host ${recorded}\"")
endif()
message(STATUS "--version and the record agree: ${recorded}")
