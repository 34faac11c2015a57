// A BMP file: the file header, the info header, then the pixels.
#include "win32_probe/bmp_file.h"

#include <windows.h>
#include <stdio.h>

bool write_bmp_file(const std::string& path, int width, int height, int bits_per_pixel, const void* pixels,
                    size_t size) {
    // The pixels follow both headers directly, so bfOffBits is 14 + 40 = 54 bytes and bfSize is 54
    // + size; with size 300, bfSize is 354.
    BITMAPFILEHEADER file_header = {};
    BITMAPINFOHEADER info_header = {};
    info_header.biSize = sizeof(info_header);
    info_header.biWidth = width;
    info_header.biHeight = height;
    info_header.biPlanes = 1;
    info_header.biBitCount = static_cast<WORD>(bits_per_pixel);
    info_header.biCompression = BI_RGB;
    info_header.biSizeImage = static_cast<DWORD>(size);
    file_header.bfType = 0x4D42;  // "BM"
    file_header.bfOffBits = sizeof(file_header) + sizeof(info_header);
    file_header.bfSize = file_header.bfOffBits + info_header.biSizeImage;

    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    // Each write runs only while the earlier ones succeeded, and fclose is still called after a
    // failure; its result counts too, since buffered bytes may fail to reach the file only when it
    // closes.
    bool ok = fwrite(&file_header, sizeof(file_header), 1, file) == 1;
    ok = ok && fwrite(&info_header, sizeof(info_header), 1, file) == 1;
    ok = ok && fwrite(pixels, 1, size, file) == size;
    return fclose(file) == 0 && ok;
}
