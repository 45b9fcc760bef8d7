# The validator's time limit in the Windows build, under Wine: a module that
# hangs in a handler fails the checks that reach the hang as timed out, and
# the others still run. Included by tests/windows, whose build makes the
# test module. It carries no version resource, which record fails on Windows.
add_test(NAME windows.validate.hanging_module
         COMMAND ${ZANQUIL_WINE_RUN} $<TARGET_FILE:zanquil-host> validate
                 --check-timeout 5 --cycles 5 --load-time-limit 10000
                 --module $<TARGET_FILE:flawed_hang_in_handler>)
set_tests_properties(windows.validate.hanging_module PROPERTIES
  LABELS windows
  TIMEOUT 120
  PASS_REGULAR_EXPRESSION
    "PASS unload: [^\n]*\nFAIL cycles: timed out after 5 s[^\n]*\nFAIL wrappers: timed out after 5 s[^\n]*\nFAIL fault-sweep: timed out after 5 s[^\n]*\n5 passed, 4 failed")

# The shipped DLL through the command the docs give a person, typed from the
# source folder: the launcher, the program and the module by relative paths.
# Many Wine programs start beside it in the suite, so the load-time bound is
# a loose one here.
file(RELATIVE_PATH wine_run_typed ${PROJECT_SOURCE_DIR} ${ZANQUIL_WINE_RUN})
file(RELATIVE_PATH bin_typed ${PROJECT_SOURCE_DIR} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
add_test(NAME windows.validate.as_the_docs_show
         COMMAND env ${wine_run_typed} ${bin_typed}/zanquil-host.exe validate
                 --module ${bin_typed}/ZanquilPlugin.dll --load-time-limit 10000
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
# Not beside the hanging module's run, whose time limits its many check
# processes would crowd.
set_tests_properties(windows.validate.as_the_docs_show windows.validate.hanging_module PROPERTIES
  RESOURCE_LOCK wine_validate)
set_tests_properties(windows.validate.as_the_docs_show PROPERTIES
  LABELS windows
  TIMEOUT 300
  PASS_REGULAR_EXPRESSION "\n9 passed, 0 failed\n")
