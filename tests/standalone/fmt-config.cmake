# {fmt} from its headers alone, as find_package(fmt) gives it: for a cross
# build of the module, which has no package of {fmt} for its target.
if(NOT TARGET fmt::fmt)
  add_library(fmt::fmt INTERFACE IMPORTED)
  set_target_properties(fmt::fmt PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_CURRENT_LIST_DIR}/include
    INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY)
endif()
