// A DIB section that list rows are painted into, and a row's paint request.
#include "win32_probe/row_canvas.h"

#include <string.h>

#include "resources/resource_ids.h"

bool create_row_canvas(int width, int height, RowCanvas* canvas) {
    BITMAPINFO info;
    memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the section top-down, and at 32 bits a row needs no padding, so
    // pixel (x, y) is pixels[y * width + x]; with width 100, (3, 2) is index 203.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    canvas->dc = CreateCompatibleDC(nullptr);
    canvas->bitmap = CreateDIBSection(canvas->dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (canvas->dc == nullptr || canvas->bitmap == nullptr) {
        destroy_row_canvas(canvas);
        return false;
    }
    // The DC's previous object is kept so destroy_row_canvas can select it back, leaving the
    // bitmap unselected before it is deleted.
    canvas->previous = SelectObject(canvas->dc, canvas->bitmap);
    canvas->pixels = static_cast<DWORD*>(bits);
    canvas->width = width;
    canvas->height = height;
    return true;
}

// Also undoes a half-made canvas from create_row_canvas; the final reset to defaults makes a
// second call do nothing.
void destroy_row_canvas(RowCanvas* canvas) {
    if (canvas->dc && canvas->previous) SelectObject(canvas->dc, canvas->previous);
    if (canvas->dc) DeleteDC(canvas->dc);
    if (canvas->bitmap) DeleteObject(canvas->bitmap);
    *canvas = RowCanvas();
}

void fill_row_canvas(const RowCanvas& canvas, COLORREF colour) {
    // GDI may batch drawing to the section, so pending calls are flushed before the pixels are
    // written directly.
    GdiFlush();
    // COLORREF holds 0x00BBGGRR while the DIB pixel is 0x00RRGGBB, so RGB(0x12, 0x34, 0x56)
    // becomes 0x00123456.
    DWORD value = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    for (int i = 0; i < canvas.width * canvas.height; ++i) canvas.pixels[i] = value;
}

COLORREF row_canvas_pixel(const RowCanvas& canvas, int x, int y) {
    DWORD value = canvas.pixels[y * canvas.width + x];
    return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

DRAWITEMSTRUCT list_row_request(HWND list, HDC dc, RECT rect, int item, ULONG_PTR item_data, UINT state) {
    DRAWITEMSTRUCT request;
    memset(&request, 0, sizeof(request));
    request.CtlType = ODT_LISTBOX;
    request.CtlID = IDC_SET_LIST;
    request.itemID = static_cast<UINT>(item);
    request.itemAction = ODA_DRAWENTIRE;
    request.itemState = state;
    request.hwndItem = list;
    request.hDC = dc;
    request.rcItem = rect;
    request.itemData = item_data;
    return request;
}
