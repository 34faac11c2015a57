// The module's three stdcall exports, as a host calls them.
#pragma once
#include <windows.h>

typedef int(WINAPI* GetPluginInfoFunction)(int reserved, int index, void* info);
typedef int(WINAPI* PluginCommandFunction)(HWND host_window, int a, int b, int c);
typedef int(WINAPI* PluginInitializeFunction)(int a, int b);
