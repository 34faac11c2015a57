// The language pass a test runs in: the one code-page question, each code
// page's expected texts of the module, and the skip of a case that only the
// other pass can show.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

// The Japanese pass: code page 932 (LANG=ja_JP.UTF-8 in Wine); the English
// pass has code page 1252.
bool running_in_japanese();

// The module's texts as this pass's code page gives them.
struct LanguageTexts {
    const char* command_caption;    // the menu caption that get_plugin_info fills
    const char* launch_error_head;  // IDS_EXCEL_FAILED, before the system's text
    DWORD launch_error_room;        // what the 256-byte message leaves after the head
};
const LanguageTexts& expected_texts();

// Why a double-byte case cannot run in this pass, for its skip.
const char* double_byte_skip_reason();

// Ends the running test as skipped, with the reason, outside the Japanese
// pass: only code page 932 has the double-byte characters it needs.
#define SKIP_UNLESS_JAPANESE()          \
    if (running_in_japanese()) {        \
    } else                              \
        GTEST_SKIP() << double_byte_skip_reason()
