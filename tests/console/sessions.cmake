# Typed console sessions, each played through `zanquil-host console` from a
# file on standard input and compared with its transcript:
#
#   zanquil_console_sessions(PREFIX <prefix> PROGRAM <path> MODULE <path>
#                            [LAUNCHER <command>...] [LABELS <label>...])
#
# adds a CTest test <prefix>.session.NAME for each sessions/NAME.session. It
# passes when standard output equals NAME.out, standard error equals NAME.err
# (when there is one; @MODULE@ stands for the module's path) and the exit
# status is the one a "#@ exit: N" line gives (0 without one). A "#@ args: ..."
# line gives options after `console --module MODULE`. Both are comments to
# the console, counted as lines like any other.
#
# ZANQUIL_GOLDEN_UPDATE=1 in the environment writes the actual output into
# NAME.out and NAME.err instead of comparing: read every line it writes.
# The golden suite's runner plays them.
include_guard(GLOBAL)
include(${PROJECT_SOURCE_DIR}/cmake/GoldenTests.cmake)

set(ZANQUIL_CONSOLE_SESSIONS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(zanquil_console_sessions)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "PREFIX;PROGRAM;MODULE" "LAUNCHER;LABELS")
  file(GLOB sessions CONFIGURE_DEPENDS ${ZANQUIL_CONSOLE_SESSIONS_DIR}/sessions/*.session)
  zanquil_golden_runner(runner)
  foreach(session IN LISTS sessions)
    get_filename_component(name ${session} NAME_WE)
    add_test(NAME ${arg_PREFIX}.session.${name}
             COMMAND ${CMAKE_COMMAND} -DSCENARIO=${session} -DMODULE=${arg_MODULE}
                     -DSUBCOMMAND=console -P ${runner} -- ${arg_LAUNCHER} ${arg_PROGRAM})
    set_tests_properties(${arg_PREFIX}.session.${name} PROPERTIES
      LABELS "console;${arg_LABELS}" TIMEOUT 120)
  endforeach()
endfunction()
