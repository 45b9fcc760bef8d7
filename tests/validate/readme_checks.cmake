# cmake -DHOST=zanquil-host -DREADME=README.md -P readme_checks.cmake: the
# README's table of the validator's checks says what `validate --list` says,
# row for row.
execute_process(COMMAND ${HOST} validate --list OUTPUT_VARIABLE listed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "validate --list ended with ${status}")
endif()
string(STRIP "${listed}" listed)

file(STRINGS ${README} lines)
set(table "")
set(inside FALSE)
foreach(line IN LISTS lines)
  if(line STREQUAL "| check | proves |")
    set(inside TRUE)
  elseif(inside AND line MATCHES "^\\| `([^`]+)` \\| (.*) \\|$")
    string(APPEND table "${CMAKE_MATCH_1}: ${CMAKE_MATCH_2}\n")
  elseif(inside AND NOT line MATCHES "^\\|---")
    break()
  endif()
endforeach()
string(STRIP "${table}" table)

if(NOT table STREQUAL listed)
  message(FATAL_ERROR "the README's table of checks differs from validate --list:\n"
                      "--- README\n${table}\n--- validate --list\n${listed}")
endif()
