// The built-in 5 x 6 font as data: one word per character code 32 to 127.
#pragma once

#include <cstdint>

// First character code of the table.
constexpr int32_t kBuiltinFontFirstCode = 32;
// Number of words: codes 32 to 127.
constexpr int32_t kBuiltinFontWordCount = 96;

// Bit (row x 5 + column) of a word is set where the glyph has a pixel; row 0..5 from the top,
// column 0..4 from the left.
extern const uint32_t kBuiltinFontWords[kBuiltinFontWordCount];
