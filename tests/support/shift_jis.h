// The Shift-JIS lead-byte test, as code page 932 has it, for the decisions
// tested without the platform (the unit tests and the fuzz targets).
#pragma once

inline int shift_jis_lead(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
