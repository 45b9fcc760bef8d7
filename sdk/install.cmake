# `cmake --install TREE --component sdk --prefix DIR` lays the stand-in SDK
# out in DIR as a host SDK folder is laid out (docs/game.md): the headers in
# include/, the import library in lib/ (libpluginsdk.so here,
# libpluginsdk.dll.a from a mingw-w64 tree) and the base class's definitions
# in src/, for a module built alone against it. The library that runs,
# pluginsdk.dll, is the host's, not the SDK's.
install(DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/include/ DESTINATION include COMPONENT sdk)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/src/bakkesmod_plugin.cpp DESTINATION src COMPONENT sdk)
install(TARGETS pluginsdk
        LIBRARY DESTINATION lib COMPONENT sdk
        ARCHIVE DESTINATION lib COMPONENT sdk
        RUNTIME DESTINATION bin COMPONENT host)
# A cross build for Windows offers {fmt} too, its headers as a header-only
# package in DIR/fmt/, which the module's project falls back on when the
# target has no {fmt} of its own (Debian has none for mingw-w64).
if(CMAKE_CROSSCOMPILING AND WIN32)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/fmt/fmt-config.cmake DESTINATION fmt COMPONENT sdk)
  install(DIRECTORY ${ZANQUIL_HOST_INCLUDE_DIR}/fmt DESTINATION fmt/include COMPONENT sdk)
endif()
