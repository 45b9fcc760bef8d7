# {fmt} from its headers alone, as find_package(fmt) gives it, installed
# with a cross build's SDK folder: a target such as mingw-w64's has no
# package of {fmt} of its own.
if(NOT TARGET fmt::fmt)
  add_library(fmt::fmt INTERFACE IMPORTED)
  set_target_properties(fmt::fmt PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_CURRENT_LIST_DIR}/include
    INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY)
endif()
