// Searches for owned dialogs and reads message boxes.
#include "win32_probe/owned_dialog.h"

#include <string.h>

namespace {

constexpr int MESSAGE_BOX_TEXT_ID = 0xFFFF;  // the text control of a system message box

// Carries the search into the enumeration callback through its LPARAM and brings the first match
// back; found stays null when nothing matches.
struct SearchState {
    const DialogSearch* search;
    HWND found;
};

bool is_dialog_class(HWND window) {
    char class_name[64] = {};
    GetClassNameA(window, class_name, sizeof(class_name));
    return strcmp(class_name, "#32770") == 0;
}

bool matches(const DialogSearch& search, HWND window) {
    if (window == search.skip_window || !is_dialog_class(window)) return false;
    // Unless any_owner is set, the owner must equal search.owner exactly, so a null owner matches
    // only unowned dialogs.
    if (!search.any_owner && GetWindow(window, GW_OWNER) != search.owner) return false;
    if (!search.hidden_too && !IsWindowVisible(window)) return false;
    // The caption is read only when a caption filter needs it, which spares a message to each
    // candidate window.
    if (search.caption == nullptr && search.skip_caption == nullptr) return true;
    const std::string caption = window_caption(window);
    if (search.caption != nullptr && caption != search.caption) return false;
    return search.skip_caption == nullptr || caption != search.skip_caption;
}

BOOL CALLBACK check_window(HWND window, LPARAM context) {
    SearchState& state = *reinterpret_cast<SearchState*>(context);
    // EnumWindows visits the top-level windows of every process, so when no thread is given, other
    // processes' windows are passed over here.
    if (state.search->thread_id == 0) {
        DWORD process_id = 0;
        GetWindowThreadProcessId(window, &process_id);
        if (process_id != GetCurrentProcessId()) return TRUE;
    }
    if (!matches(*state.search, window)) return TRUE;
    state.found = window;
    // Returning FALSE stops the enumeration at this first match.
    return FALSE;
}

BOOL CALLBACK collect_static_text(HWND child, LPARAM context) {
    std::string& text = *reinterpret_cast<std::string*>(context);
    char class_name[64] = {};
    GetClassNameA(child, class_name, sizeof(class_name));
    if (lstrcmpiA(class_name, "Static") != 0) return TRUE;
    const std::string piece = window_caption(child);
    if (piece.empty()) return TRUE;  // the icon
    // Pieces are joined in enumeration order, so "Error" and "Disk full" give "Error | Disk full".
    if (!text.empty()) text += " | ";
    text += piece;
    return TRUE;
}

}  // namespace

HWND find_dialog(const DialogSearch& search) {
    SearchState state = {&search, nullptr};
    if (search.thread_id != 0)
        EnumThreadWindows(search.thread_id, check_window, reinterpret_cast<LPARAM>(&state));
    else
        EnumWindows(check_window, reinterpret_cast<LPARAM>(&state));
    return state.found;
}

HWND find_owned_dialog(HWND owner, const char* caption, const char* skip_caption) {
    // A null owner is refused here, since find_dialog would take it as asking for unowned dialogs.
    if (owner == nullptr) return nullptr;
    DialogSearch search;
    search.owner = owner;
    search.caption = caption;
    search.skip_caption = skip_caption;
    return find_dialog(search);
}

std::string message_box_text(HWND box) {
    HWND text_control = GetDlgItem(box, MESSAGE_BOX_TEXT_ID);
    if (text_control != nullptr) {
        const std::string text = window_caption(text_control);
        if (!text.empty()) return text;
    }
    std::string collected;
    EnumChildWindows(box, collect_static_text, reinterpret_cast<LPARAM>(&collected));
    return collected;
}

std::string window_caption(HWND window) {
    char text[1024] = {};
    DWORD_PTR copied = 0;
    // WM_GETTEXT copies at most 1023 characters plus the terminator; if the window does not answer
    // within 2000 ms, or is hung, the buffer stays zeroed and the caption comes back empty.
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                        &copied);
    text[sizeof(text) - 1] = '\0';
    return text;
}
