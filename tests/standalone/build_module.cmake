# Builds the copy of the module's folder alone, as a person does, then holds
# what it made to the promises of a module built alone:
#
#   cmake -DSOURCE=<copy of ZanquilPlugin/> -DBUILD=<folder> -DMODULE=<file>
#         -DSTANDARD=<17|20> -DSCRATCH=<scratch root> [-DPRESET=<name>]
#         -P build_module.cmake -- <configure argument>...
#
# configures with `cmake -S SOURCE -B BUILD ARGUMENTS` (with PRESET, `cmake
# --preset PRESET ARGUMENTS` in SOURCE, the preset naming BUILD), builds, and
# checks that MODULE was made, every module source compiled as C++STANDARD
# with warnings as errors, the record's source path is "ZanquilPlugin.cpp",
# and no path under SCRATCH (this machine's) is in MODULE.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ScriptCommand.cmake)

foreach(var SOURCE BUILD MODULE STANDARD SCRATCH)
  if(NOT ${var})
    message(FATAL_ERROR "build_module.cmake: ${var} not given")
  endif()
endforeach()
zanquil_command_after_separator(arguments)

function(run what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${ARGN}\n${output}")
  endif()
endfunction()

file(REMOVE_RECURSE ${BUILD})
if(PRESET)
  run(configure ${CMAKE_COMMAND} --preset ${PRESET} -DCMAKE_EXPORT_COMPILE_COMMANDS=ON ${arguments})
  run(build ${CMAKE_COMMAND} --build --preset ${PRESET})
else()
  run(configure ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
      ${arguments})
  run(build ${CMAKE_COMMAND} --build ${BUILD})
endif()

set(problems "")
if(NOT EXISTS ${MODULE})
  message(FATAL_ERROR "the build made no ${MODULE}")
endif()

# The module's own sources, as the compiler was given them.
file(READ ${BUILD}/compile_commands.json commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(compiled 0)
foreach(i RANGE ${last})
  string(JSON file GET "${commands}" ${i} file)
  string(JSON command GET "${commands}" ${i} command)
  if(NOT file MATCHES "\\.cpp$")
    continue()
  endif()
  math(EXPR compiled "${compiled} + 1")
  if(NOT command MATCHES " -std=c\\+\\+${STANDARD} ")
    string(APPEND problems "${file} is not compiled as C++${STANDARD}: ${command}\n")
  endif()
  if(NOT command MATCHES " -Werror ")
    string(APPEND problems "${file} is not compiled with warnings as errors: ${command}\n")
  endif()
endforeach()
# The five of the module and the base class's definitions.
if(NOT compiled EQUAL 6)
  string(APPEND problems "expected 6 sources compiled, found ${compiled}\n")
endif()

file(STRINGS ${MODULE} paths REGEX "ZanquilPlugin\\.cpp")
if(NOT "ZanquilPlugin.cpp" IN_LIST paths)
  string(APPEND problems "no text \"ZanquilPlugin.cpp\", the record's source path, in ${MODULE}: "
                         "${paths}\n")
endif()
string(REGEX REPLACE "[][+.*()^$?|\\]" "\\\\\\0" scratch_pattern "${SCRATCH}")
file(STRINGS ${MODULE} machine_paths REGEX "${scratch_pattern}")
if(machine_paths)
  string(APPEND problems "${MODULE} holds paths of this machine: ${machine_paths}\n")
endif()

if(problems)
  message(FATAL_ERROR "${problems}")
endif()
message(STATUS "${MODULE}: built alone, C++${STANDARD}")
