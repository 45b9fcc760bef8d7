# zanquil-host.exe console typed at a terminal, as a person runs it through
# wine-run: tmux gives Wine's console a pseudo-terminal, types the keys and
# reads the screen as it is drawn.
#
#   cmake -DTMUX=... -DWINE_RUN=... -DPROGRAM=... -DMODULE=... -DCONSOLE_KEYS=...
#         -DWORK=DIR -P this
#
# Each step types keys (tmux key names, or literal text after "text:") and
# waits for its text on the screen; the test fails at the first text that
# does not show within the time limit.
cmake_minimum_required(VERSION 3.20)

foreach(var TMUX WINE_RUN PROGRAM MODULE CONSOLE_KEYS WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "console_at_a_terminal.cmake needs -D${var}=...")
  endif()
endforeach()

string(RANDOM LENGTH 8 tag)
set(socket ${WORK}/tmux-${tag}.sock)
set(run ${WORK}/console-${tag}.sh)
set(tmux ${TMUX} -f /dev/null -S ${socket})
set(pane console)

# Ends the tmux server and removes its files, then fails with the screen.
function(stop_and_fail message)
  execute_process(COMMAND ${tmux} capture-pane -p -S - -t ${pane} OUTPUT_VARIABLE screen
                  ERROR_QUIET)
  execute_process(COMMAND ${tmux} kill-server ERROR_QUIET)
  file(REMOVE ${socket} ${run})
  message(FATAL_ERROR "${message}\n--- screen:\n${screen}")
endfunction()

function(tmux)
  execute_process(COMMAND ${tmux} ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    stop_and_fail("tmux ${ARGN}: ${err}")
  endif()
  set(tmux_out "${out}" PARENT_SCOPE)
endfunction()

# Waits for TEXT to show past what the last wait found.
set(seen 0)
function(wait_for text)
  string(TIMESTAMP start "%s")
  while(TRUE)
    tmux(capture-pane -p -S - -t ${pane})
    string(SUBSTRING "${tmux_out}" ${seen} -1 rest)
    string(FIND "${rest}" "${text}" at)
    if(at GREATER_EQUAL 0)
      string(LENGTH "${text}" length)
      math(EXPR seen "${seen} + ${at} + ${length}")
      set(seen ${seen} PARENT_SCOPE)
      return()
    endif()
    string(TIMESTAMP now "%s")
    math(EXPR waited "${now} - ${start}")
    if(waited GREATER 90)
      stop_and_fail("waited 90 s for: ${text}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.2)
  endwhile()
endfunction()

function(type)
  foreach(key IN LISTS ARGN)
    if(key MATCHES "^text:(.*)$")
      tmux(send-keys -t ${pane} -l "${CMAKE_MATCH_1}")
    else()
      tmux(send-keys -t ${pane} ${key})
    endif()
  endforeach()
endfunction()

# Starts the console in a session of its own, through `launcher` (nothing,
# or a program that runs it); the status shows once it ends, and the pane
# stays for the last reads. The shell outlives a Ctrl-C that the terminal
# sends to its foreground (a trap, unlike an ignored signal, is not handed
# on to the program).
function(start name launcher)
  file(WRITE ${run} "trap : INT\n"
                    "'${WINE_RUN}' ${launcher} '${PROGRAM}' console --module '${MODULE}' --trace\n"
                    "echo \"exit status $?\"\nsleep 120\n")
  tmux(new-session -d -s ${name} -x 200 -y 50 "sh '${run}'")
  set(pane ${name} PARENT_SCOPE)
  set(seen 0 PARENT_SCOPE)
endfunction()

start(typed "")
wait_for("zanquil>")
# Tab finishes the one variable that fits, and lists the two that share a start.
type(text:znq_sc Tab Enter)
wait_for("znq_scoretowin = 15 (Match score to win), default 15, from 1 to 50")
type(text:znq_o Tab Tab)
wait_for("znq_overtime              znq_overtime_resetongoal")
type(Enter)
wait_for("znq_overtime = 0 (Enable overtime)")
# A bool variable's values.
type("text:znq_enable " Tab)
wait_for("0  1")
type(text:1 Enter text:znq_enable Enter)
wait_for("znq_enable = 1 (Enable zanquil plugin)")
# Ctrl-C drops the half-typed line and the session goes on: run whole, the
# dropped text would make "goal 0 justatus" a wrong line.
type("text:goal 0 ju")
wait_for("goal 0 ju")
type(C-c)
wait_for("zanquil>")
type(text:status Enter)
wait_for("status: score 0:0 playing")
# The dropped line is kept out of the history: two lines up is the line
# before it, which runs again (the dropped one would be a wrong line).
type(Up Up Enter)
wait_for("znq_enable = 1 (Enable zanquil plugin)")
# Ctrl-D is a control character, never run as a command.
type(C-d Enter)
wait_for("a control character (\\x04) was typed; the line was not run")
# exit leaves through the unload sequence.
type(text:exit Enter)
wait_for("trace: GameWrapper::UnhookEventPost")
wait_for("exit status 0")

tmux(capture-pane -p -S - -t ${pane})
if(tmux_out MATCHES "justatus|unknown command|wrong number of arguments")
  stop_and_fail("a line ran that should not have")
endif()

# Ctrl-Z then Enter ends the input. Wine's console drops a Ctrl-Z that the
# terminal sends, so the keys are written into the console itself; a Ctrl-Z
# taken as a line would leave the console waiting, and console_keys would
# end it with 124.
start(ctrl_z "'${CONSOLE_KEYS}' 'status\\r\\x1a\\r'")
wait_for("status: score 0:0 playing")
wait_for("trace: GameWrapper::UnhookEventPost")
wait_for("exit status 0")
execute_process(COMMAND ${tmux} kill-server)
file(REMOVE ${socket} ${run})
