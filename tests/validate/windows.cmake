# The validator's time limit in the Windows build, under Wine: a module that
# hangs in a handler fails the checks that reach the hang as timed out, and
# the others still run. One check at a time, so that Wine starting several
# processes at once cannot take a check that does not hang past the bound.
# Included by tests/windows, whose build makes the
# test module. It carries no version resource, which record fails on Windows.
add_test(NAME windows.validate.hanging_module
         COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:zanquil-host> validate
                 --check-timeout 0.5 --cycles 5 --load-time-limit 10000 --jobs 1
                 --module $<TARGET_FILE:flawed_hang_in_handler>)
set_tests_properties(windows.validate.hanging_module PROPERTIES
  LABELS windows
  TIMEOUT 120
  # Nine Wine processes started at once beside it can outlast its bound.
  RESOURCE_LOCK wine_validate_runs
  PASS_REGULAR_EXPRESSION
    "PASS unload: [^\n]*\nFAIL cycles: timed out after 0.5 s[^\n]*\nFAIL wrappers: timed out after 0.5 s[^\n]*\nFAIL fault-sweep: timed out after 0.5 s[^\n]*\n5 passed, 4 failed")

# The checks chosen, the reports, the reproducers and checks side by side,
# through zanquil-host.exe under Wine.
include(${CMAKE_CURRENT_LIST_DIR}/reports.cmake)
zanquil_validate_reports(PREFIX windows.validate.reports
  HOST ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:zanquil-host>
  SHIPPED $<TARGET_FILE:ZanquilPlugin>
  FLAWS swallow wrapper_leak hang_in_handler noisy_output
  HANG_TIMEOUT 5
  FAILING_FLAW swallow
  PLATFORM windows
  LABELS windows
  RESOURCE_LOCK wine_validate_runs
  TESTS ChoosingChecks JunitReport JsonDocument Reproducers SideBySide)
