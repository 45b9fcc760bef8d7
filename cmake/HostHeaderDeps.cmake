# In a cross build there are no target packages of {fmt} and CLI11, but both
# work from headers alone. Their headers are taken from the build machine's
# packages, copied into the build tree on their own (the build machine's
# whole include folder would shadow the target's C library headers).
function(zanquil_host_header_target target include_root subdir)
  if(NOT EXISTS ${include_root}/${subdir})
    message(FATAL_ERROR
      "${include_root}/${subdir} not found: the cross build uses the build machine's "
      "${subdir} headers; run cmake/install-deps.sh linux windows")
  endif()
  set(staged ${CMAKE_BINARY_DIR}/host-headers)
  file(COPY ${include_root}/${subdir} DESTINATION ${staged})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  # Imported, so its headers count as system headers: not held to our warnings.
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${staged})
endfunction()

set(ZANQUIL_HOST_INCLUDE_DIR /usr/include CACHE PATH
    "where the build machine's fmt/ and CLI/ headers are")
zanquil_host_header_target(fmt::fmt ${ZANQUIL_HOST_INCLUDE_DIR} fmt)
set_property(TARGET fmt::fmt PROPERTY INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY)
zanquil_host_header_target(CLI11::CLI11 ${ZANQUIL_HOST_INCLUDE_DIR} CLI)
zanquil_host_header_target(nlohmann_json::nlohmann_json ${ZANQUIL_HOST_INCLUDE_DIR} nlohmann)

# pugixml has no header-only package: its source, as Debian's source package
# holds it, is compiled here (cmake/install-deps.sh windows fetches it).
set(ZANQUIL_PUGIXML_SOURCE_DIR ${PROJECT_SOURCE_DIR}/build/deps/pugixml CACHE PATH
    "pugixml's upstream source tree, for the cross build")
if(NOT EXISTS ${ZANQUIL_PUGIXML_SOURCE_DIR}/src/pugixml.cpp)
  message(FATAL_ERROR
    "${ZANQUIL_PUGIXML_SOURCE_DIR}/src/pugixml.cpp not found: the cross build compiles pugixml "
    "from its source; run cmake/install-deps.sh windows")
endif()
add_library(zanquil_pugixml STATIC ${ZANQUIL_PUGIXML_SOURCE_DIR}/src/pugixml.cpp)
target_include_directories(zanquil_pugixml SYSTEM PUBLIC ${ZANQUIL_PUGIXML_SOURCE_DIR}/src)
add_library(pugixml::pugixml ALIAS zanquil_pugixml)
