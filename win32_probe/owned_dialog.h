// Finds the dialogs ("#32770") that a window owns and reads their texts.
#pragma once
#include <windows.h>

#include <string>

// Which dialog to find. The defaults: a visible dialog among all top-level
// windows of this process, owned by owner.
struct DialogSearch {
    HWND owner = nullptr;
    bool any_owner = false;           // owned by any window, or by none
    DWORD thread_id = 0;              // only this thread's windows; 0: the whole process
    const char* caption = nullptr;    // only a dialog with exactly this caption
    const char* skip_caption = nullptr;  // any dialog but one with this caption
    HWND skip_window = nullptr;       // any dialog but this one
    bool hidden_too = false;          // a dialog not shown yet counts as well
};

// The first dialog that matches the search; null when none does.
HWND find_dialog(const DialogSearch& search);

// A visible dialog of this process owned by owner. With a caption, only a
// dialog with exactly that caption; with skip_caption, any dialog but one with
// that caption.
HWND find_owned_dialog(HWND owner, const char* caption, const char* skip_caption);

// The text of a message box: its text control, else all its static texts.
std::string message_box_text(HWND box);

// The window's caption text, asked for with a bounded wait: the window's
// thread may be busy inside the module just then.
std::string window_caption(HWND window);
