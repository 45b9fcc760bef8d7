#pragma once

// SDK_API marks what the host library (pluginsdk) exports and a plugin
// imports. PLUGIN_API marks what a plugin module exports to the host.
#if defined(_WIN32)
#if defined(PLUGINSDK_BUILDING)
#define SDK_API __declspec(dllexport)
#else
#define SDK_API __declspec(dllimport)
#endif
#define PLUGIN_API __declspec(dllexport)
#else
#define SDK_API __attribute__((visibility("default")))
#define PLUGIN_API __attribute__((visibility("default")))
#endif
