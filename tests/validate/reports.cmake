# zanquil_validate_reports(PREFIX p HOST cmd... SHIPPED file FLAWS flaw...
#   PLATFORM linux|windows FAILING_FLAW flaw HANG_TIMEOUT seconds [LABELS ...]
#   [RESOURCE_LOCK name] [TESTS class...]):
# reports_test.py against this build's zanquil-host, one CTest test per class
# of the script. The test modules of FLAWS must be built in this project.
set(ZANQUIL_TEST_PYTHON /usr/bin/python3 CACHE FILEPATH
    "the Python that sees Debian's python3-junitparser, for the validator's report tests")
function(zanquil_validate_reports)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "PREFIX;SHIPPED;PLATFORM;FAILING_FLAW;HANG_TIMEOUT;RESOURCE_LOCK"
                        "HOST;FLAWS;LABELS;TESTS")
  set(flawed "")
  foreach(flaw IN LISTS arg_FLAWS)
    list(APPEND flawed "\"${flaw}\": \"$<TARGET_FILE:flawed_${flaw}>\"")
  endforeach()
  list(JOIN flawed ", " flawed)
  set(host "")
  foreach(word IN LISTS arg_HOST)
    list(APPEND host "\"${word}\"")
  endforeach()
  list(JOIN host ", " host)
  set(limit 10000)  # load-time's bound, loose enough for any machine
  if(ZANQUIL_LOAD_TIME_LIMIT_MS)
    set(limit ${ZANQUIL_LOAD_TIME_LIMIT_MS})
  endif()
  set(depth 4)  # rules' own default
  if(ZANQUIL_RULES_DEPTH)
    set(depth ${ZANQUIL_RULES_DEPTH})
  endif()
  set(config ${CMAKE_CURRENT_BINARY_DIR}/${arg_PREFIX}.reports.json)
  file(GENERATE OUTPUT ${config} CONTENT "{
  \"host\": [${host}],
  \"shipped\": \"${arg_SHIPPED}\",
  \"flawed\": {${flawed}},
  \"failing_flaw\": \"${arg_FAILING_FLAW}\",
  \"platform\": \"${arg_PLATFORM}\",
  \"hang_timeout\": \"${arg_HANG_TIMEOUT}\",
  \"suffix\": \"${CMAKE_SHARED_MODULE_SUFFIX}\",
  \"load_time_limit\": \"${limit}\",
  \"depth\": \"${depth}\",
  \"work\": \"${CMAKE_CURRENT_BINARY_DIR}/${arg_PREFIX}.reports\"
}
")
  foreach(class IN LISTS arg_TESTS)
    add_test(NAME ${arg_PREFIX}.${class}
             COMMAND ${ZANQUIL_TEST_PYTHON} ${PROJECT_SOURCE_DIR}/tests/validate/reports_test.py
                     ${config} -k ${class})
    set_tests_properties(${arg_PREFIX}.${class} PROPERTIES LABELS "${arg_LABELS}" TIMEOUT 600)
    if(arg_RESOURCE_LOCK)
      set_tests_properties(${arg_PREFIX}.${class} PROPERTIES RESOURCE_LOCK ${arg_RESOURCE_LOCK})
    endif()
  endforeach()
endfunction()
