# The Windows build's launcher, ${CMAKE_BINARY_DIR}/wine-run: runs a Windows
# program under Wine in the build tree's own prefix, with the environment
# that keeps everything Wine writes inside it (see cmake/wine-run.in). The
# tests run their programs through it, and so may a person, from any folder.
# Sets ZANQUIL_WINE_RUN to its path and makes it the cross-compiling
# emulator, when Wine is installed.
include_guard(GLOBAL)

find_program(ZANQUIL_WINE NAMES wine wine64)
find_program(ZANQUIL_WINESERVER NAMES wineserver wineserver64)
if(ZANQUIL_WINE AND ZANQUIL_WINESERVER)
  set(ZANQUIL_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
  set(ZANQUIL_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${ZANQUIL_WINE_RUN} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                  GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZANQUIL_WINE_RUN})
endif()
