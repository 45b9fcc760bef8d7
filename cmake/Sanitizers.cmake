# ZANQUIL_SANITIZE=ON builds every target (module, host, tests) with
# AddressSanitizer and UndefinedBehaviorSanitizer; any report ends the
# program with an error, so a clean test run means zero reports.
option(ZANQUIL_SANITIZE "build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ZANQUIL_SANITIZE)
  if(MSVC OR WIN32)
    message(FATAL_ERROR "ZANQUIL_SANITIZE is for the Linux build")
  endif()
  # No vptr check: the plugin base class is defined in the module, so the
  # host holds no type information of it to check a call against.
  set(zanquil_sanitizers -fsanitize=address,undefined -fno-sanitize=vptr)
  add_compile_options(${zanquil_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(${zanquil_sanitizers})
endif()
