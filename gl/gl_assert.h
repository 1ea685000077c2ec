// The renderer's checks of its invariants and arguments. A failed check prints the system
// library's assertion message with the expression, source file, line and function given here
// and aborts the process; no exit handler runs. The checks hold in every build type.
#pragma once

// Source files named in the renderer's assertion messages.
constexpr char kSourceApi[] = "platform\\WinCE\\include\\softgl\\/api";
constexpr char kSourceArrays[] = "platform\\WinCE\\include\\softgl\\/arrays";
constexpr char kSourceLight[] = "platform\\WinCE\\include\\softgl\\/light";
constexpr char kSourceList[] = "platform\\WinCE\\include\\softgl\\/list";
constexpr char kSourceMatrix[] = "platform\\WinCE\\include\\softgl\\/matrix";
constexpr char kSourceMisc[] = "platform\\WinCE\\include\\softgl\\/misc";
constexpr char kSourceSelect[] = "platform\\WinCE\\include\\softgl\\/select";
constexpr char kSourceTexture[] = "platform\\WinCE\\include\\softgl\\/texture";
constexpr char kSourceVertex[] = "platform\\WinCE\\include\\softgl\\/vertex";

// Prints the assertion message and aborts.
[[noreturn]] void gl_assert_fail(const char* expression, const char* file, unsigned line,
                                 const char* function);

// Fails with the given message unless holds.
inline void gl_check(bool holds, const char* expression, const char* file, unsigned line,
                     const char* function) {
  if (!holds) gl_assert_fail(expression, file, line, function);
}
