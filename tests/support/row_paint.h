// Has the module's dialog paint list rows into a canvas, as the list asks it
// with WM_DRAWITEM, and the colour rules of a row's background to check the
// pixels against.
#pragma once
#include <windows.h>

#include "win32_probe/row_canvas.h"

// Sends the dialog a WM_DRAWITEM for list row item, with its item data, to
// paint the whole canvas; false when the dialog did not answer in timeout_ms.
bool paint_list_row(HWND dialog, const RowCanvas& canvas, int item, ULONG_PTR item_data,
                    DWORD timeout_ms);

// A row's background: a set row (row_kind 0) or any other kind, in the
// selected row's set or not.
COLORREF expected_row_background(int row_kind, bool in_selected_set);

// Pixels of the canvas's top line that differ from colour: the line lies above
// every text and box, so a whole row's fill shows there alone.
int top_line_misses(const RowCanvas& canvas, COLORREF colour);
