# zanquil_validate_run(<test> COMMAND [<launcher>...] <program> validate <argument>...
#   FAILING <check>... | PASSING <check>... [EXPECT <regex>] [REJECT <regex>]
#   [WORKING_DIRECTORY <folder>]):
# a test that runs the command and expects the checks named after FAILING
# to fail and every other to pass (after PASSING, the other way round; an
# empty list names none), the summary to count them, and the output to match
# EXPECT and not REJECT. The checks are the validator's own `--list`, read
# when the test runs (validate_run.cmake).
function(zanquil_validate_run test)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXPECT;REJECT;WORKING_DIRECTORY" "COMMAND;FAILING;PASSING")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zanquil_validate_run: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  set(content "")
  if(DEFINED arg_FAILING OR "FAILING" IN_LIST arg_KEYWORDS_MISSING_VALUES)
    string(APPEND content "set(others pass)\nset(named [==[${arg_FAILING}]==])\n")
  elseif(DEFINED arg_PASSING OR "PASSING" IN_LIST arg_KEYWORDS_MISSING_VALUES)
    string(APPEND content "set(others fail)\nset(named [==[${arg_PASSING}]==])\n")
  else()
    message(FATAL_ERROR "zanquil_validate_run: ${test} names neither FAILING nor PASSING checks")
  endif()
  foreach(pattern IN ITEMS expect reject)
    string(TOUPPER ${pattern} keyword)
    if(DEFINED arg_${keyword})
      string(APPEND content "set(${pattern} [==[${arg_${keyword}}]==])\n")
    endif()
  endforeach()
  set(expectations ${CMAKE_CURRENT_BINARY_DIR}/${test}.expected.cmake)
  file(WRITE ${expectations} "${content}")
  add_test(NAME ${test}
           COMMAND ${CMAKE_COMMAND} -DEXPECTATIONS=${expectations}
                   -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/validate_run.cmake -- ${arg_COMMAND})
  if(arg_WORKING_DIRECTORY)
    set_tests_properties(${test} PROPERTIES WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  endif()
endfunction()
