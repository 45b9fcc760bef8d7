# For scripts run with `cmake -P SCRIPT -- COMMAND...`, included by them.

# zanquil_command_after_separator(<out>): the script's arguments after "--".
function(zanquil_command_after_separator out)
  set(command)
  set(seen_separator FALSE)
  math(EXPR last_arg "${CMAKE_ARGC} - 1")
  foreach(i RANGE ${last_arg})
    if(seen_separator)
      list(APPEND command "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
      set(seen_separator TRUE)
    endif()
  endforeach()
  set(${out} "${command}" PARENT_SCOPE)
endfunction()
