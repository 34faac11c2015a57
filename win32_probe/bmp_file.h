// Writes uncompressed pixels as a BMP file.
#pragma once
#include <stddef.h>

#include <string>

// bits_per_pixel 24 or 32; a negative height stores the rows top line first,
// a positive one bottom line first (as GetDIBits gives them). pixels holds
// size bytes, each row padded to four bytes. False when the file could not
// be written whole.
bool write_bmp_file(const std::string& path, int width, int height, int bits_per_pixel, const void* pixels,
                    size_t size);
