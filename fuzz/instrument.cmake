# The fuzz build instruments everything it builds, the module and the host
# included, so libFuzzer sees their branches and the sanitizers their faults.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR
    "ZANQUIL_FUZZ needs clang (libFuzzer): configure with -DCMAKE_C_COMPILER=clang "
    "-DCMAKE_CXX_COMPILER=clang++, or run 'make fuzz'")
endif()
# Without vptr: the plugin base class's type information lives in the module,
# which the host only opens at run time, so the host could not link.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=vptr
                    -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined -fno-sanitize=vptr)
