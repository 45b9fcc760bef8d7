# cmake -DROOT=<source folder> -P include_names.cmake: every include of the
# host's own headers names its room's folder from host/ ("scenario/scenario.h"),
# (or the model's, "model/agreement.h"), so that the build's rooms, not the folder a file happens to sit in, decide
# what it may include; none climbs out of its folder with "..".
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "include_names: -DROOT=... is required")
endif()
file(GLOB_RECURSE sources "${ROOT}/host/*.h" "${ROOT}/host/*.cpp")
file(GLOB rooms LIST_DIRECTORIES true RELATIVE "${ROOT}/host" "${ROOT}/host/*" "${ROOT}/host/validate/*")
# The reference model is a room of the project the checks build on.
list(APPEND rooms model)
set(wrong "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" named "${line}")
    string(REGEX REPLACE "/[^/]*$" "" folder "${named}")
    string(REGEX REPLACE "/.*$" "" top "${named}")
    if(named MATCHES "\\.\\." OR NOT named MATCHES "/")
      list(APPEND wrong "${source}: ${line}")
    elseif(NOT top STREQUAL "bakkesmod" AND NOT folder IN_LIST rooms
           AND NOT folder MATCHES "^validate/checks/zanquil$")
      list(APPEND wrong "${source}: ${line}")
    endif()
  endforeach()
endforeach()
if(wrong)
  list(JOIN wrong "\n  " shown)
  message(FATAL_ERROR "include_names: these includes name no room's folder from host/ "
                      "(write \"scenario/scenario.h\", \"validate/checks/check.h\"):\n  ${shown}")
endif()
list(LENGTH sources count)
message(STATUS "include_names: ${count} files, every include names its room")
