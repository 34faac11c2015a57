// Reads the rows of the plug-in's list from another thread of the host.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The rows of a list box: their texts, or their item data for an owner-drawn
// list that keeps no strings.
std::vector<std::string> list_box_rows(HWND list);
