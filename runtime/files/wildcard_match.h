// The wildcard rule of file lists: "*" matches any run of characters (the empty run too), "?"
// any one character except "."; every other character matches itself, ASCII letters without
// regard to case.
#pragma once

#include <cstdint>

// 1 when the name matches the pattern, else 0.
int32_t wildcard_match(const char* pattern, const char* name);
