// The assertion failure of the renderer's checks, through the system library's own routine
// (declared by <assert.h> only while NDEBUG is unset).
#undef NDEBUG
#include <assert.h>

#include "gl/gl_assert.h"

void gl_assert_fail(const char* expression, const char* file, unsigned line, const char* function) {
  __assert_fail(expression, file, line, function);
}
