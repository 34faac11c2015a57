// A 32-bit top-down DIB section in a memory DC that list rows are painted
// into, and the WM_DRAWITEM request that the set list makes for a row.
#pragma once
#include <windows.h>

struct RowCanvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    DWORD* pixels = nullptr;  // width * height, top line first
    int width = 0;
    int height = 0;
};

bool create_row_canvas(int width, int height, RowCanvas* canvas);
void destroy_row_canvas(RowCanvas* canvas);

void fill_row_canvas(const RowCanvas& canvas, COLORREF colour);
COLORREF row_canvas_pixel(const RowCanvas& canvas, int x, int y);

// The WM_DRAWITEM request that the set list makes to have a whole row painted:
// item with its data and state, in rect of dc; list may be null.
DRAWITEMSTRUCT list_row_request(HWND list, HDC dc, RECT rect, int item, ULONG_PTR item_data, UINT state);
