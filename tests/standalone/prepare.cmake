# Lays out the scratch folder the module is built alone in, outside the tree:
#   SCRATCH/sdk            the tree's stand-in SDK, installed as an SDK folder
#   SCRATCH/sdk-parts      the same parts laid out otherwise, for a build that
#                          names each part (headers/, x64/, base/)
#   SCRATCH/ZanquilPlugin  a copy of the module's folder, and nothing else of
#                          the tree
# With WITH_FMT, the SDK folder must offer {fmt} as a header-only package in
# fmt/, as a cross build's does.
#
#   cmake -DTREE=<build tree> -DMODULE_SOURCE=<ZanquilPlugin/> -DSDK_HEADERS=<sdk/include>
#         -DSCRATCH=<folder> [-DWITH_FMT=ON] -P prepare.cmake
cmake_minimum_required(VERSION 3.25)

foreach(var TREE MODULE_SOURCE SDK_HEADERS SCRATCH)
  if(NOT ${var})
    message(FATAL_ERROR "prepare.cmake: ${var} not given")
  endif()
endforeach()

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${TREE} --component sdk --prefix ${SCRATCH}/sdk
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "installing the sdk component of ${TREE} failed: ${status}")
endif()

# The folder an SDK must hold, nothing of the host's among it.
file(GLOB_RECURSE installed RELATIVE ${SCRATCH}/sdk ${SCRATCH}/sdk/*)
list(SORT installed)
file(GLOB_RECURSE headers RELATIVE ${SDK_HEADERS} ${SDK_HEADERS}/*)
set(problems "")
foreach(header IN LISTS headers)
  if(NOT "include/${header}" IN_LIST installed)
    string(APPEND problems "  include/${header} missing\n")
  endif()
endforeach()
set(fmt_part "^fmt/(fmt-config\\.cmake|include/fmt/.*\\.h)$")
foreach(file IN LISTS installed)
  if(WITH_FMT AND file MATCHES "${fmt_part}")
    continue()
  endif()
  if(NOT file MATCHES "^(include/bakkesmod/.*\\.h|src/bakkesmod_plugin\\.cpp|lib/(libpluginsdk\\.so|libpluginsdk\\.dll\\.a|pluginsdk\\.lib))$")
    string(APPEND problems "  ${file} is no part of an SDK folder\n")
  endif()
endforeach()
if(WITH_FMT AND NOT EXISTS ${SCRATCH}/sdk/fmt/fmt-config.cmake)
  string(APPEND problems "  fmt/fmt-config.cmake missing: the target has no {fmt} of its own\n")
endif()
file(GLOB libraries ${SCRATCH}/sdk/lib/*)
list(LENGTH libraries library_count)
if(NOT library_count EQUAL 1 OR NOT EXISTS ${SCRATCH}/sdk/src/bakkesmod_plugin.cpp)
  string(APPEND problems "  expected one import library in lib/ and src/bakkesmod_plugin.cpp\n")
endif()
if(problems)
  message(FATAL_ERROR "the installed SDK folder ${SCRATCH}/sdk:\n${problems}holds:\n${installed}")
endif()

file(COPY ${SCRATCH}/sdk/include/ DESTINATION ${SCRATCH}/sdk-parts/headers)
file(COPY ${libraries} DESTINATION ${SCRATCH}/sdk-parts/x64)
file(COPY ${SCRATCH}/sdk/src/bakkesmod_plugin.cpp DESTINATION ${SCRATCH}/sdk-parts/base)

file(COPY ${MODULE_SOURCE}/ DESTINATION ${SCRATCH}/ZanquilPlugin PATTERN build EXCLUDE)

message(STATUS "${SCRATCH}: sdk/ (${installed}), ZanquilPlugin/")
