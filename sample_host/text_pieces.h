// Number and fixed-field texts that the host's CSV, its report and its loader share.
#pragma once
#include <stddef.h>

#include <string>

// The decimal text of value.
std::string number_text(long value);

// The text in a fixed field of capacity bytes, up to its terminator or the
// field's end, whichever comes first: never read past the field.
std::string bounded_text(const char* text, size_t capacity);
