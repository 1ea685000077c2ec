// The renderer's checks of its invariants and arguments. A failed check prints the system
// library's assertion message with the expression, source file, line and function given here
// and aborts the process; no exit handler runs. The checks hold in every build type.
#pragma once

// Source files named in the renderer's assertion messages.
#define GL_SOURCE_API "platform\\WinCE\\include\\softgl\\/api"
#define GL_SOURCE_ARRAYS "platform\\WinCE\\include\\softgl\\/arrays"
#define GL_SOURCE_LIGHT "platform\\WinCE\\include\\softgl\\/light"
#define GL_SOURCE_LIST "platform\\WinCE\\include\\softgl\\/list"
#define GL_SOURCE_MATRIX "platform\\WinCE\\include\\softgl\\/matrix"
#define GL_SOURCE_MISC "platform\\WinCE\\include\\softgl\\/misc"
#define GL_SOURCE_SELECT "platform\\WinCE\\include\\softgl\\/select"
#define GL_SOURCE_TEXTURE "platform\\WinCE\\include\\softgl\\/texture"
#define GL_SOURCE_VERTEX "platform\\WinCE\\include\\softgl\\/vertex"

// Prints the assertion message and aborts.
[[noreturn]] void gl_assert_fail(const char* expression, const char* file, unsigned line,
                                 const char* function);

// Fails with the given message unless holds.
inline void gl_check(bool holds, const char* expression, const char* file, unsigned line,
                     const char* function) {
  if (!holds) gl_assert_fail(expression, file, line, function);
}
