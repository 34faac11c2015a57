// Number and fixed-field texts; pure, so they can be checked anywhere.
#include "sample_host/text_pieces.h"

#include <stdio.h>

std::string number_text(long value) {
    char buffer[24];
    snprintf(buffer, sizeof(buffer), "%ld", value);
    return buffer;
}

std::string bounded_text(const char* text, size_t capacity) {
    size_t length = 0;
    while (length < capacity && text[length] != '\0') ++length;
    return std::string(text, length);
}
