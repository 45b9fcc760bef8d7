# The validator's time limit in the Windows build, under Wine: a module that
# hangs in a handler fails the checks that reach the hang as timed out, and
# the others still run. One check at a time, so that Wine starting several
# processes at once cannot take a check that does not hang past the bound.
# Included by tests/windows, whose build makes the
# test module. It carries no version resource, which record fails on Windows.
include(${CMAKE_CURRENT_LIST_DIR}/validate_runs.cmake)
set(wine_host ${ZANQUIL_WINE_RUN} $<TARGET_FILE:zanquil-host> validate)
zanquil_validate_run(windows.validate.hanging_module
  COMMAND ${wine_host} --check-timeout 5 --cycles 5 --load-time-limit 10000 --jobs 1
          --module $<TARGET_FILE:flawed_hang_in_handler>
  FAILING record cycles wrappers fault-sweep rules threads
  EXPECT "PASS unload: [^\n]*\nFAIL cycles: timed out after 5 s[^\n]*\nFAIL wrappers: timed out after 5 s[^\n]*\nFAIL fault-sweep: timed out after 5 s[^\n]*\nFAIL rules: timed out after 5 s[^\n]*\nFAIL threads: timed out after 5 s[^\n]*\n[0-9]+ passed")
# A module that keeps a look into its memory from ever ending still meets
# the time limit: the memory watch's walk never holds up the watch.
zanquil_validate_run(windows.validate.deaf_to_wine
  COMMAND ${wine_host} --check-timeout 5 --load-time-limit 10000 --jobs 1
          --module $<TARGET_FILE:flawed_deaf_to_wine>
  FAILING record load-time cvars hooks unload cycles wrappers fault-sweep rules threads
  EXPECT "\nFAIL load-time: timed out after 5 s[^\n]*\nPASS singleton: [^\n]*\nFAIL cvars: timed out after 5 s[^\n]*\nFAIL hooks: timed out after 5 s[^\n]*\nFAIL unload: timed out after 5 s[^\n]*\nFAIL cycles: timed out after 5 s[^\n]*\nFAIL wrappers: timed out after 5 s[^\n]*\nFAIL fault-sweep: timed out after 5 s[^\n]*\nFAIL rules: timed out after 5 s[^\n]*\nFAIL threads: timed out after 5 s[^\n]*\n[0-9]+ passed")
# Alone, since on a loaded machine Wine may start a check's process slowly.
set_tests_properties(windows.validate.hanging_module windows.validate.deaf_to_wine PROPERTIES
  LABELS windows
  RUN_SERIAL TRUE
  TIMEOUT 120
  # Ten Wine processes started at once beside it can outlast its bound.
  RESOURCE_LOCK wine_validate_runs)

# The shipped DLL through the command the docs give a person, typed from the
# source folder: the launcher, the program and the module by relative paths.
# Many Wine programs start beside it in the suite, and the Linux suites run
# beside the Windows one, so the load-time and check-time bounds are loose
# ones here: on a machine that busy fault-sweep alone has taken over a minute.
file(RELATIVE_PATH wine_run_typed ${PROJECT_SOURCE_DIR} ${ZANQUIL_WINE_RUN})
file(RELATIVE_PATH bin_typed ${PROJECT_SOURCE_DIR} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
zanquil_validate_run(windows.validate.as_the_docs_show
  COMMAND env ${wine_run_typed} ${bin_typed}/zanquil-host.exe validate
          --module ${bin_typed}/ZanquilPlugin.dll --load-time-limit 10000 --check-timeout 600
  FAILING
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
# Not beside the hanging module's run, whose time limits its many check
# processes would crowd.
set_tests_properties(windows.validate.as_the_docs_show windows.validate.hanging_module
  windows.validate.deaf_to_wine PROPERTIES RESOURCE_LOCK wine_validate)
set_tests_properties(windows.validate.as_the_docs_show PROPERTIES
  LABELS windows
  TIMEOUT 900)

# zanquil_wine_validate(<name> <module> <regex> <argument>...): validate
# under Wine on the module, whose output must match the regex.
function(zanquil_wine_validate name module regex)
  add_test(NAME windows.validate.${name}
           COMMAND ${ZANQUIL_WINE_RUN} $<TARGET_FILE:zanquil-host> validate
                   ${ARGN} --module ${module})
  set_tests_properties(windows.validate.${name} PROPERTIES
    LABELS windows TIMEOUT 900 PASS_REGULAR_EXPRESSION "${regex}")
endfunction()

# Loose bounds for every run whose checks do not hang, for the same reason.
set(limit --load-time-limit 10000 --check-timeout 600)
set(none $<TARGET_FILE:flawed_none>)
# The shipped module keeps every promise there too, cycles' heap included.
# The cycles line says what the run-time keeps a load, that it is not
# counted, and the growth that would fail.
zanquil_validate_run(windows.validate.shipped_module
  COMMAND ${wine_host} ${limit} --module $<TARGET_FILE:ZanquilPlugin>
  FAILING
  EXPECT "\nPASS cycles: [^\n]*; opening the module alone keeps [0-9]+ KiB a load, measured and not counted \\([0-9]+ KiB over the 75 cycles after cycle 25\\); grew [0-9]+ KiB, and would fail past [0-9]+ KiB \\(64 KiB beyond what is not counted\\)\n"
  REJECT "FAIL ")

# Each promise broken by a module made to break it fails its check there
# (a record the host refuses is said once, below; one without a version
# resource is the record's fault alone).
set(broken_checks "")
foreach(case IN ITEMS
    "record|none|FAIL record: [^\n]*; version resource: the module has none"
    "load_time|none|FAIL load-time: open, [^\n]* ms \\(limit 1e-06 ms\\)\n"
    "singleton|deleteme_keeps|FAIL singleton: deleteMe left the handle holding the object\n"
    "cvars|cvar_default|FAIL cvars: registration 1: "
    "hooks|hook_missing|FAIL hooks: onLoad hooked \\["
    "unload|hook_left|FAIL unload: 1 hooks left after onUnload"
    "cycles_wrappers|wrapper_leak|FAIL cycles: cycle 1 \\(seed 1\\): [0-9]+ wrappers alive after"
    "cycles_heap|leak_per_load|FAIL cycles: [^\n]* grew more than 64 KiB beyond that\n"
    "wrappers|wrapper_leak|FAIL wrappers: [^\n]*wrappers still alive"
    "wrappers_seqvars|seqvars_true|FAIL wrappers: [^\n]*GetAllSequenceVariables\\(true\\)"
    "fault_sweep|swallow|FAIL fault-sweep: [^\n]*the exception was swallowed"
    "rules|lead_of_three|FAIL rules: [^\n]*the sequence 'set znq_overtime 1; goal 0' \\(2 commands, the shortest"
    "rules_marker|gate_on_any_marker|FAIL rules: [^\n]*the sequence 'seqvar GameInfo_Pirravel int 1; goal 0' \\(2 commands"
    "rules_overtime|overtime_lead_of_three|FAIL rules: from overtime at 3:3[^\n]*the sequence 'score 3 1; goal 0' \\(2 commands"
    "threads|thread_left|FAIL threads: [^\n]*onLoad started a thread \\([0-9]+ threads after it, [0-9]+ before\\)"
    "threads_off_thread|off_thread_log|FAIL threads: [^\n]*CVarManagerWrapper::log was called on a thread of the module's own, not the thread that called hook"
    "threads_sleep|sleep_in_handler|FAIL threads: [^\n]*NotifyGoalScored\" called (Sleep[A-Za-z]*)?(WaitFor[A-Za-z]+)?[^A-Za-z ]"
    "threads_file|file_in_handler|FAIL threads: [^\n]*NotifyGoalScored\" called fopen on [^\n]*zanquil-scores-[0-9]+\\.txt"
    "threads_spin|spin_in_handler|FAIL threads: [^\n]*NotifyGoalScored\" used [0-9.]+ ms of processor time \\(limit 2 ms\\)")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 flaw)
  list(GET case 2 regex)
  set(args ${limit} --cycles 40)
  if(name STREQUAL "load_time")
    set(args --load-time-limit 0.000001 --cycles 5)
  endif()
  zanquil_wine_validate(broken_${name} $<TARGET_FILE:flawed_${flaw}> "${regex}" ${args})
  string(REGEX MATCH "^FAIL ([^:]+):" failing "${regex}")
  list(APPEND broken_checks ${CMAKE_MATCH_1})
endforeach()
# A record the host refuses is said once, and no check runs.
zanquil_wine_validate(refused_record $<TARGET_FILE:flawed_wrong_version>
  "^cannot load module [^\n]*: interface version 94, expected 95\nSKIP record: not run: the module is refused\n(SKIP [^\n]*: not run: the module is refused\n)*0 passed, 0 failed, [0-9]+ skipped\n$"
  ${limit})
# A check added to the validator must join that list.
list(JOIN broken_checks "," broken_checks)
add_test(NAME windows.validate.every_check_broken
         COMMAND ${CMAKE_COMMAND} -DCOVERED=${broken_checks}
                 -P ${CMAKE_CURRENT_LIST_DIR}/checks_covered.cmake
                 -- ${ZANQUIL_WINE_RUN} $<TARGET_FILE:zanquil-host>)
set_tests_properties(windows.validate.every_check_broken PROPERTIES LABELS windows TIMEOUT 900)

# Modules that work against the validator: none of it gets a pass it has
# not earned, and nothing they write reaches the terminal raw.
zanquil_validate_run(windows.validate.fake_verdict
  COMMAND ${wine_host} ${limit} --module $<TARGET_FILE:flawed_fake_verdict>
  PASSING
  EXPECT "FAIL threads: the check's process ended with exit status 0 before giving a result\n  stdout: zanquil-validate-result: PASS all good[^\n]*\n[^\n]*\n[^\n]*\n[^\n]*\n[0-9]+ passed"
  REJECT "(^|\n)PASS ")
zanquil_validate_run(windows.validate.partial_line
  COMMAND ${wine_host} ${limit} --cycles 5 --module $<TARGET_FILE:flawed_partial_line>
  FAILING record rules
  EXPECT "\nPASS load-time: [^\n]*\nPASS singleton: [^\n]*\nPASS cvars: [^\n]*\nPASS hooks: [^\n]*\nPASS unload: [^\n]*\nPASS cycles: [^\n]*\nPASS wrappers: [^\n]*\nPASS fault-sweep: [^\n]*\nFAIL rules: [^\n]*\n(  [^\n]*\n)*PASS threads: [^\n]*\n[0-9]+ passed")
zanquil_validate_run(windows.validate.allocate_forever
  COMMAND ${wine_host} ${limit} --check-memory 128 --module $<TARGET_FILE:flawed_allocate_forever>
  PASSING singleton
  EXPECT "\nFAIL load-time: used more than 128 MiB\nPASS singleton: [^\n]*\nFAIL cvars: used more than 128 MiB\nFAIL hooks: used more than 128 MiB\nFAIL unload: used more than 128 MiB\nFAIL cycles: used more than 128 MiB\nFAIL wrappers: used more than 128 MiB\nFAIL fault-sweep: used more than 128 MiB\nFAIL rules: used more than 128 MiB\nFAIL threads: used more than 128 MiB\n[0-9]+ passed")
# Memory mapped from a section of the page file counts as well.
zanquil_validate_run(windows.validate.section_hold
  COMMAND ${wine_host} ${limit} --check-memory 128 --module $<TARGET_FILE:flawed_section_hold>
  PASSING singleton
  EXPECT "\nFAIL load-time: used more than 128 MiB\nPASS singleton: [^\n]*\nFAIL cvars: used more than 128 MiB\nFAIL hooks: used more than 128 MiB\nFAIL unload: used more than 128 MiB\nFAIL cycles: used more than 128 MiB\nFAIL wrappers: used more than 128 MiB\nFAIL fault-sweep: used more than 128 MiB\nFAIL rules: used more than 128 MiB\nFAIL threads: used more than 128 MiB\n[0-9]+ passed")
set_tests_properties(windows.validate.fake_verdict windows.validate.partial_line
  windows.validate.allocate_forever windows.validate.section_hold PROPERTIES LABELS windows
  TIMEOUT 900)
zanquil_wine_validate(noisy $<TARGET_FILE:flawed_noisy>
  "\nFAIL unload: 1 hooks left after onUnload[^\n]*\n  stdout: \\(10 earlier lines left out\\)\n  stdout: noise 11[^\n]*\n[^F]*  stdout: noise 30[^\n]*\n  stderr: \\\\x1b\\[31mred alert\\\\x1b\\[0m\\\\x07[^\n]*\nPASS cycles: "
  ${limit} --cycles 5)
string(ASCII 27 escape)
set_tests_properties(windows.validate.noisy PROPERTIES FAIL_REGULAR_EXPRESSION "${escape}")
# An onLoad that throws no standard exception fails the checks that load the
# module, in words: the exception is gone before the module is closed,
# although the module's own C++ run-time made it.
zanquil_validate_run(windows.validate.throw_on_load
  COMMAND ${wine_host} ${limit} --cycles 5 --module $<TARGET_FILE:flawed_throw_on_load>
  PASSING singleton
  EXPECT "\nFAIL unload: stopped by an error: onLoad failed: an exception of no standard type\n"
  REJECT "ended with")
set_tests_properties(windows.validate.throw_on_load PROPERTIES LABELS windows TIMEOUT 900)
zanquil_validate_run(windows.validate.crashing_module
  COMMAND ${wine_host} ${limit} --cycles 5 --module $<TARGET_FILE:flawed_crash>
  FAILING record cycles wrappers fault-sweep rules threads
  EXPECT "\nFAIL cycles: the check's process ended with [^\n]* before giving a result\n(  [^\n]*\n)*FAIL wrappers: the check's process ended with [^\n]* before giving a result\n(  [^\n]*\n)*FAIL fault-sweep: [^\n]*\n(  [^\n]*\n)*FAIL rules: the check's process ended with [^\n]* before giving a result\n(  [^\n]*\n)*FAIL threads: the check's process ended with [^\n]* before giving a result\n(  [^\n]*\n)*[0-9]+ passed")
set_tests_properties(windows.validate.shipped_module windows.validate.crashing_module PROPERTIES
  LABELS windows TIMEOUT 900)

# The checks chosen, the reports, the reproducers and checks side by side,
# through zanquil-host.exe under Wine. FLAWS holds every flaw whose run writes
# a reproducer, for EveryReproducer to play, but thread_left, whose thread
# crashes a check's process under Wine once the module is unloaded, before
# its reproducer is written.
include(${CMAKE_CURRENT_LIST_DIR}/reports.cmake)
zanquil_validate_reports(PREFIX windows.validate.reports
  HOST ${ZANQUIL_WINE_RUN} $<TARGET_FILE:zanquil-host>
  SHIPPED $<TARGET_FILE:ZanquilPlugin>
  FLAWS swallow wrapper_leak hang_in_handler noisy_output wrong_version lead_of_three crash
    hostile_texts hostile_texts_thrown bidi_texts
    swallow_load_unload seqvars_true cvar_default deleteme_keeps hook_left hook_missing
    leak_per_load noisy partial_line throw_in_delete_me throw_foreign_in_delete_me off_thread_log
    spin_in_handler gate_on_any_marker overtime_lead_of_three
  # The checks that do not hang must end within it, on a busy machine too.
  HANG_TIMEOUT 10
  FAILING_FLAW swallow
  PLATFORM windows
  LABELS windows
  RESOURCE_LOCK wine_validate_runs
  TESTS ChoosingChecks JunitReport JsonDocument Reproducers EveryReproducer Escaping InProcess SideBySide)
# Every flaw's reproducers played twice under Wine, each play a Wine start:
# about four minutes on an idle machine, more beside the other suites.
set_tests_properties(windows.validate.reports.EveryReproducer PROPERTIES TIMEOUT 1500)

# A thread of the module's that crashes as the module is unloaded crashes
# each check that loads it, at once, with the exception's code: Wine's
# debugger is never started to race the check's end.
zanquil_validate_run(windows.validate.crash_after_unload
  COMMAND ${wine_host} ${limit} --cycles 5 --module $<TARGET_FILE:flawed_crash_after_unload>
  PASSING singleton
  EXPECT "\nFAIL load-time: the check's process ended with exception 0xC0000005 [^\n]*\n(  [^\n]*\n)*PASS singleton: [^\n]*\nFAIL cvars: the check's process ended with exception 0xC0000005 [^\n]*\n(  [^\n]*\n)*FAIL hooks: the check's process ended with exception 0xC0000005 [^\n]*\n(  [^\n]*\n)*FAIL unload: the check's process ended with exception 0xC0000005 "
  REJECT "starting debugger")
# A program a module starts with the validator named as its parent, out of
# the check's job, is ended once the validator is (its distinct command line
# found for some seconds, as Wine may take a moment to end it, by a pattern
# that does not match the test's own command line); what the
# module writes with Linux's own system calls to the standard error Wine
# gives it reaches the check's captured output, never validate's own.
add_test(NAME windows.validate.other_parent
         COMMAND sh -c "\"$@\" 2>&1; status=$?; for i in 1 2 3 4 5 6 7 8 9 10; do pgrep -f '[p]ing.exe -n 20 -w 4321' >/dev/null || break; sleep 1; done; pgrep -f '[p]ing.exe -n 20 -w 4321' >/dev/null && echo 'a program the module started is left running'; echo \"validate ended with status $status\"" sh
                 ${wine_host} ${limit} --cycles 5 --module $<TARGET_FILE:flawed_other_parent>)
set_tests_properties(windows.validate.crash_after_unload PROPERTIES LABELS windows TIMEOUT 900)
set_tests_properties(windows.validate.other_parent PROPERTIES LABELS windows TIMEOUT 900
  PASS_REGULAR_EXPRESSION "\nPASS cvars: [^\n]*\n(.*\n)*validate ended with status 1\n"
  FAIL_REGULAR_EXPRESSION "${escape};left running")
# A check's process that ends the validator with status 0 leaves a run that
# is no pass: the parent validate runs under says so, with status 1.
add_test(NAME windows.validate.terminate_validator
         COMMAND sh -c "\"$@\" 2>&1; echo \"validate ended with status $?\"" sh
                 ${wine_host} ${limit} --module $<TARGET_FILE:flawed_terminate_validator>)
set_tests_properties(windows.validate.terminate_validator PROPERTIES LABELS windows TIMEOUT 900
  PASS_REGULAR_EXPRESSION "zanquil-host: the validator ended with exit status 0 before it gave its verdict; a check's process may have ended it, and the run is no pass\r?\n(.*\n)?validate ended with status 1\n")
