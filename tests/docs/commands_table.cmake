# cmake -DHOST=zanquil-host -DMODULE=module -DPAGE=docs/scenario-language.md
# -DWORK=folder -P commands_table.cmake: the page's table of the scenario
# language names the commands the console's help lists, in its order, so
# that a new command cannot go undocumented.
file(WRITE ${WORK}/help.session "help\n")
execute_process(COMMAND ${HOST} console --module ${MODULE} INPUT_FILE ${WORK}/help.session
                OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "console's help ended with ${status}:\n${help}")
endif()
# The scenario commands come first, up to the console's own forms.
string(REGEX REPLACE "\n  NAME VALUE .*" "" help "${help}")
string(REGEX MATCHALL "\n  [a-z]+ " listed "${help}")
list(TRANSFORM listed STRIP)

# A row's first cell names its commands: `word ...`, or `a`, `b`.
file(STRINGS ${PAGE} lines ENCODING UTF-8)
set(documented "")
set(inside FALSE)
foreach(line IN LISTS lines)
  string(REPLACE "\\|" "" line "${line}")
  if(line STREQUAL "| command | effect |")
    set(inside TRUE)
  elseif(inside AND line MATCHES "^\\| ([^|]+) \\|")
    string(REGEX MATCHALL ", `[a-z]+" words ", ${CMAKE_MATCH_1}")
    list(TRANSFORM words REPLACE "^, `" "")
    list(APPEND documented ${words})
  elseif(inside AND NOT line MATCHES "^\\|---")
    break()
  endif()
endforeach()

if(NOT documented STREQUAL listed)
  message(FATAL_ERROR "the table of commands in ${PAGE} differs from the console's help:\n"
                      "--- ${PAGE}\n${documented}\n--- help\n${listed}")
endif()
