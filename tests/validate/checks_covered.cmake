# cmake -DCOVERED=<check>,... -P checks_covered.cmake -- [<launcher>...] <program>:
# every check of `validate --list` is among the covered ones, so that a
# table of tests that breaks each check in turn cannot miss one added later.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/check_names.cmake)
zanquil_command_after_separator(program)
zanquil_check_names(names ${program})

string(REPLACE "," ";" covered "${COVERED}")
set(missing "")
foreach(name IN LISTS names)
  if(NOT name IN_LIST covered)
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "no test breaks these checks of validate --list: ${missing}")
endif()
