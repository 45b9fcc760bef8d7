# Cross-builds the Windows x86-64 artifacts with Debian's mingw-w64 toolchain
# (the posix-threads variant of g++), and runs what it builds under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(ZANQUIL_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${ZANQUIL_MINGW_TRIPLE}-g++-posix ${ZANQUIL_MINGW_TRIPLE}-g++
             REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${ZANQUIL_MINGW_TRIPLE}-windres REQUIRED)

# Libraries and headers come from the mingw sysroot only; programs from the
# build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ZANQUIL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ run-times and winpthread go into each binary, so a player
# needs no DLL of the toolchain. No link timestamp: equal sources give equal
# bytes.
set(ZANQUIL_MINGW_LINK_FLAGS "-static -Wl,--no-insert-timestamp")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${ZANQUIL_MINGW_LINK_FLAGS}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${ZANQUIL_MINGW_LINK_FLAGS}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${ZANQUIL_MINGW_LINK_FLAGS}")
# A release carries no symbol table or debug info: the run-time archives'
# debug info names the folders they were built in.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_RELEASE_INIT "-s")
endforeach()

# Programs it builds run under Wine through the build tree's launcher,
# wine-run (cmake/WineRun.cmake).
