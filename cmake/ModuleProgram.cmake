# An executable that loads the shipped module, as the tests, the model's
# driver, the fuzzer and the benchmarks do:
#
#   zanquil_module_program(<name> <source>...)
#
# ZANQUIL_MODULE_PATH is the module's path in this build, the module is built
# before the program, and the program finds the host library at run time.
function(zanquil_module_program name)
  add_executable(${name} ${ARGN})
  target_compile_definitions(${name} PRIVATE ZANQUIL_MODULE_PATH="$<TARGET_FILE:ZanquilPlugin>")
  add_dependencies(${name} ZanquilPlugin)
  if(NOT WIN32)
    set_target_properties(${name} PROPERTIES BUILD_RPATH "$<TARGET_FILE_DIR:pluginsdk>")
  endif()
  zanquil_warnings(${name})
endfunction()
