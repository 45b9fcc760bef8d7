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

# Tests run the programs under Wine, in a prefix of the build tree's own,
# with Wine's debug chatter off and without the prompts for its browser and
# .NET add-ons. The user's home stays untouched: the menu builder, which
# writes menus and file associations there, is off, and the home, XDG and
# temporary folders Wine sees lie in the prefix. ZANQUIL_WINE_ENV is that
# environment, for the tests' other Wine tools; its paths all lie in
# ZANQUIL_WINE_PREFIX.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(ZANQUIL_WINE NAMES wine wine64)
  if(ZANQUIL_WINE)
    set(ZANQUIL_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
    set(ZANQUIL_WINE_ENV
        WINEPREFIX=${ZANQUIL_WINE_PREFIX}
        HOME=${ZANQUIL_WINE_PREFIX}/home
        XDG_CONFIG_HOME=${ZANQUIL_WINE_PREFIX}/home/.config
        XDG_DATA_HOME=${ZANQUIL_WINE_PREFIX}/home/.local/share
        XDG_CACHE_HOME=${ZANQUIL_WINE_PREFIX}/home/.cache
        TMPDIR=${ZANQUIL_WINE_PREFIX}/tmp
        WINEDEBUG=-all
        WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=)
    set(CMAKE_CROSSCOMPILING_EMULATOR env ${ZANQUIL_WINE_ENV} ${ZANQUIL_WINE})
  endif()
endif()
