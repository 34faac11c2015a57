// The screen resolution a test pass runs at, and what must follow it: one row
// of expectations for each resolution, not a copy of the tests.
#pragma once
#include <windows.h>

struct DpiExpectations {
    int pixels_per_inch;    // LOGPIXELSY as the process sees it
    LONG list_font_height;  // the list font's 12 points, truncated toward zero
    int row_height;         // every list row, at any resolution
};

// The pass's resolution: TQ7_DPI (120 in the high-resolution pass), else 96.
// A value without a row of its own is reported as a failure of the test.
const DpiExpectations& expected_dpi();

// The screen's vertical pixels per inch as this process sees them.
int screen_pixels_per_inch();

// Declares the process DPI-aware, as a DPI-aware host is. A newer Wine, like
// Windows, gives a process that is not 96 pixels per inch whatever the screen
// is set to; the older Wine gives every process the setting. Returns whether
// the system took the declaration.
bool declare_dpi_aware();
