# cmake -DHOST=zanquil-host -DPAGE=docs/validate.md -P checks_table.cmake: the
# page's table of the validator's checks says what `validate --list` says,
# row for row.
execute_process(COMMAND ${HOST} validate --list OUTPUT_VARIABLE listed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "validate --list ended with ${status}")
endif()
string(STRIP "${listed}" listed)

file(STRINGS ${PAGE} lines)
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
  message(FATAL_ERROR "the table of checks in ${PAGE} differs from validate --list:\n"
                      "--- ${PAGE}\n${table}\n--- validate --list\n${listed}")
endif()
