# A copy of the module's folder, changed so that it must not build alone,
# fails to build, and for the reason expected:
#
#   cmake -DCASE=<case> -DSOURCE=<copy of ZanquilPlugin/> -DWORK=<folder>
#         -DEXPECT=<regex> [-DHOST_HEADER_SOURCE=<file>] [-DTREE_MODULE=<ZanquilPlugin/>]
#         -P probe.cmake -- <configure argument>...
#
# The cases:
#   host_header    a module source that includes a host header
#                  (HOST_HEADER_SOURCE): the SDK folder holds none of them;
#   outside_cmake  the CMake file includes ../cmake/Warnings.cmake, which
#                  TREE_MODULE's parent holds: from a copy outside the tree
#                  it is not there;
#   no_sdk         no SDK named: the configure says how to name one.
# The output of the failing step must match EXPECT, its blanks and line
# ends each read as one blank.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ScriptCommand.cmake)

foreach(var CASE SOURCE WORK EXPECT)
  if(NOT ${var})
    message(FATAL_ERROR "probe.cmake: ${var} not given")
  endif()
endforeach()
zanquil_command_after_separator(arguments)

file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE}/ DESTINATION ${WORK}/ZanquilPlugin)
set(copy ${WORK}/ZanquilPlugin)
if(CASE STREQUAL "host_header")
  file(COPY ${HOST_HEADER_SOURCE} DESTINATION ${copy})
  get_filename_component(probe ${HOST_HEADER_SOURCE} NAME)
  file(APPEND ${copy}/CMakeLists.txt "target_sources(ZanquilPlugin PRIVATE ${probe})\n")
elseif(CASE STREQUAL "outside_cmake")
  set(reach "cmake/Warnings.cmake")
  if(NOT EXISTS ${TREE_MODULE}/../${reach})
    message(FATAL_ERROR "probe.cmake: ${TREE_MODULE}/../${reach} is gone: reach for a file the "
                        "tree holds, so that only the copy's place makes it fail")
  endif()
  file(APPEND ${copy}/CMakeLists.txt "include(\${CMAKE_CURRENT_SOURCE_DIR}/../${reach})\n")
elseif(NOT CASE STREQUAL "no_sdk")
  message(FATAL_ERROR "probe.cmake: no case '${CASE}'")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${copy} -B ${WORK}/build ${arguments}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(step configure)
if(status EQUAL 0)
  set(step build)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
endif()
file(REMOVE_RECURSE ${WORK})
if(status EQUAL 0)
  message(FATAL_ERROR "${CASE}: the copy built, and must not:\n${output}")
endif()
# CMake folds the lines of its messages.
string(REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")
if(NOT flat MATCHES "${EXPECT}")
  message(FATAL_ERROR "${CASE}: the ${step} failed, but not as expected (${EXPECT}):\n${output}")
endif()
message(STATUS "${CASE}: the ${step} failed as expected")
