// The expectations of each screen resolution the tests run at.
#include "tests/support/test_dpi.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

// 12 points are 12 x pixels per inch / 72 pixels, negative for a character
// height; the rows keep their 24 pixels whatever the resolution.
const DpiExpectations DPI_TABLE[] = {
    {96, -16, 24},
    {120, -20, 24},
};

}  // namespace

const DpiExpectations& expected_dpi() {
    const char* asked = getenv("TQ7_DPI");
    int pixels_per_inch = asked && *asked ? atoi(asked) : 96;
    for (const DpiExpectations& row : DPI_TABLE)
        if (row.pixels_per_inch == pixels_per_inch) return row;
    ADD_FAILURE() << "TQ7_DPI=" << asked << " has no expectations; the tests know 96 and 120";
    return DPI_TABLE[0];
}

int screen_pixels_per_inch() {
    HDC screen = GetDC(nullptr);
    int pixels = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return pixels;
}

bool declare_dpi_aware() {
    return SetProcessDPIAware() != FALSE;
}
