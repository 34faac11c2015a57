// The rows of a list box, as the scripted run reports them.
#include "sample_host/dialog_probe.h"

#include <stdio.h>

std::vector<std::string> list_box_rows(HWND list) {
    std::vector<std::string> rows;
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    const LONG style = GetWindowLongA(list, GWL_STYLE);
    const bool keeps_strings = (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) == 0 || (style & LBS_HASSTRINGS);
    for (LRESULT i = 0; i < count; ++i) {
        if (!keeps_strings) {
            char data[32];
            snprintf(data, sizeof(data), "(item data 0x%08lx)",
                     static_cast<unsigned long>(SendMessageA(list, LB_GETITEMDATA, i, 0)));
            rows.push_back(data);
            continue;
        }
        const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, i, 0);
        if (length == LB_ERR || length < 0) {
            rows.push_back("(unreadable)");
            continue;
        }
        std::string row(static_cast<size_t>(length) + 1, '\0');
        const LRESULT got = SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&row[0]));
        row.resize(got > 0 ? static_cast<size_t>(got) : 0);
        rows.push_back(row);
    }
    return rows;
}
