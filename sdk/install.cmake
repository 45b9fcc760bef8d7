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
