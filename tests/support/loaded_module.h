// The module loaded from a folder of the test's own, called as the host calls it.
#pragma once
#include <windows.h>

#include <string>

#include "win32_probe/plugin_exports.h"

struct LoadedModule {
    HMODULE handle = nullptr;
    std::string folder;  // where the copy lies
    GetPluginInfoFunction get_plugin_info = nullptr;
    PluginCommandFunction tq7_sheet = nullptr;
    PluginInitializeFunction tq7_sheet_initialize = nullptr;
};

// The built module beside the test program.
std::string built_module_path();

// An ANSI path in the system's code page as the wide calls take it.
std::wstring wide_path(const std::string& ansi);

// Copies the built module into folder, under file_name, and loads it from
// there with LoadLibraryA, as the host loads it from its plug-in folder.
bool load_module_copy(const std::string& folder, LoadedModule* module,
                      const std::string& file_name = "tq7_sheet.tq7");

void unload_module(LoadedModule* module);
