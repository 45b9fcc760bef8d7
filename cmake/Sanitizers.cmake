# The instrumented builds, each of every target (module, host, tests): with
# ZANQUIL_SANITIZE the 'sanitize' tree, with ZANQUIL_FUZZ the 'fuzz' tree,
# which adds libFuzzer's coverage. Both use the same sanitizers, and any
# report ends the program with an error, so a clean run means zero reports.
option(ZANQUIL_SANITIZE "build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(NOT ZANQUIL_SANITIZE AND NOT ZANQUIL_FUZZ)
  return()
endif()
if(MSVC OR WIN32)
  message(FATAL_ERROR "ZANQUIL_SANITIZE and ZANQUIL_FUZZ are for the Linux build")
endif()

# No vptr check: the plugin base class is defined in the module, which the
# host only opens at run time, so the host holds no type information of it
# to check a call against (and could not link with it).
set(zanquil_sanitizers -fsanitize=address,undefined -fno-sanitize=vptr)
set(zanquil_instrument ${zanquil_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)

if(ZANQUIL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR
      "ZANQUIL_FUZZ needs clang (libFuzzer): configure with the 'fuzz' preset, "
      "or run 'make fuzz'")
  endif()
  # Coverage for libFuzzer in everything; only the fuzz target links its main.
  list(APPEND zanquil_instrument -fsanitize=fuzzer-no-link)
endif()

add_compile_options(${zanquil_instrument})
add_link_options(${zanquil_sanitizers})
