// The code page of the pass and what the module shows in it.
#include "tests/support/test_language.h"

#include <stdio.h>

namespace {

const LanguageTexts ENGLISH = {
    "&Output of ScoreSheet...",
    "Failed in the execution of Excel.\n\n",
    221,
};

// The same texts in Japanese, as code page 932 bytes.
const LanguageTexts JAPANESE = {
    "\x83\x58\x83\x52\x83\x41\x83\x56\x81\x5b\x83\x67\x8f\x6f\x97\xcd(&O)...",
    "\x83\x47\x83\x4e\x83\x5a\x83\x8b\x82\xcc\x8b\x4e\x93\xae\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82"
    "\xdc\x82\xb5\x82\xbd\x81\x42\n\n",
    224,
};

}  // namespace

bool running_in_japanese() {
    return GetACP() == 932;
}

const LanguageTexts& expected_texts() {
    return running_in_japanese() ? JAPANESE : ENGLISH;
}

const char* double_byte_skip_reason() {
    static char reason[160];
    snprintf(reason, sizeof(reason),
             "needs double-byte characters, which only code page 932 (the Japanese pass) has; "
             "this pass has code page %u",
             GetACP());
    return reason;
}
