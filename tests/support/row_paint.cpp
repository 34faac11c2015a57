// Rows painted by the dialog into a canvas, and the background rules.
#include "tests/support/row_paint.h"

#include "resources/resource_ids.h"
#include "tests/support/dialog_driver.h"

bool paint_list_row(HWND dialog, const RowCanvas& canvas, int item, ULONG_PTR item_data,
                    DWORD timeout_ms) {
    RECT rect = {0, 0, canvas.width, canvas.height};
    DRAWITEMSTRUCT request =
        list_row_request(GetDlgItem(dialog, IDC_SET_LIST), canvas.dc, rect, item, item_data, 0);
    GdiFlush();
    bool answered = send_bounded(dialog, WM_DRAWITEM, IDC_SET_LIST,
                                 reinterpret_cast<LPARAM>(&request), timeout_ms);
    GdiFlush();
    return answered;
}

COLORREF expected_row_background(int row_kind, bool in_selected_set) {
    if (row_kind == 0) return GetSysColor(in_selected_set ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    return in_selected_set ? RGB(255, 255, 200) : GetSysColor(COLOR_WINDOW);
}

int top_line_misses(const RowCanvas& canvas, COLORREF colour) {
    int misses = 0;
    for (int x = 0; x < canvas.width; ++x) misses += row_canvas_pixel(canvas, x, 0) != colour;
    return misses;
}
