# cmake -DCXX=<compiler> -DINCLUDES=<dir|dir|...> -DALLOWED=<header>
#       -DREFUSED=<header> -DWORK=<folder> -P room_boundary.cmake
# With one room's include folders, a header of a room it depends on is found
# and one of a room it does not depend on is not: the rooms' boundary is the
# compiler's, not a convention's.
cmake_minimum_required(VERSION 3.25)
foreach(var CXX INCLUDES ALLOWED REFUSED WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "room_boundary: -D${var}=... is required")
  endif()
endforeach()
set(flags "")
string(REPLACE "|" ";" INCLUDES "${INCLUDES}")
foreach(dir IN LISTS INCLUDES)
  list(APPEND flags "-I${dir}")
endforeach()
file(MAKE_DIRECTORY "${WORK}")

function(compile header out)
  set(source "${WORK}/includes.cpp")
  file(WRITE "${source}" "#include \"${header}\"\n")
  execute_process(COMMAND "${CXX}" -std=c++20 -fsyntax-only ${flags} "${source}"
                  RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
  set(${out}_status "${status}" PARENT_SCOPE)
  set(${out}_errors "${errors}" PARENT_SCOPE)
endfunction()

compile("${ALLOWED}" allowed)
if(NOT allowed_status EQUAL 0)
  message(FATAL_ERROR "room_boundary: ${ALLOWED} should compile here and did not:\n${allowed_errors}")
endif()
compile("${REFUSED}" refused)
if(refused_status EQUAL 0)
  message(FATAL_ERROR "room_boundary: ${REFUSED} compiled, though the room does not depend on it")
endif()
string(FIND "${refused_errors}" "${REFUSED}: No such file" at)
if(at EQUAL -1)
  message(FATAL_ERROR "room_boundary: ${REFUSED} failed for another reason than not being found:\n${refused_errors}")
endif()
message(STATUS "room_boundary: ${ALLOWED} found, ${REFUSED} not")
