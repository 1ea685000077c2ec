// The renderer's checks of its invariants and arguments. A failed check prints the system
// library's assertion message with the expression, source file, line and function of its row in
// the table of checks (gl_assert.cpp) and aborts the process; no exit handler runs. The checks
// hold in every build type.
#pragma once

#include <cstdint>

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

// The checks, each named after the call that makes it and what it checks; one row each in the
// table of checks, in this order.
enum GLCheck : int32_t {
  kCheckMaterialFace,
  kCheckShadeModel,
  kCheckCullFace,
  kCheckFrontFace,
  kCheckPolygonModeFace,
  kCheckPolygonModeMode,
  kCheckEnableClientStateArray,
  kCheckDisableClientStateArray,
  kCheckVertexPointerType,
  kCheckNormalPointerType,
  kCheckTexCoordPointerType,
  kCheckNewListMode,
  kCheckNewListNotCompiling,
  kCheckEndListCompiling,
  kCheckOpEndList,
  kCheckOpNextBuffer,
  kCheckOpMaterialParameter,
  kCheckOpLightNumber,
  kCheckOpLightSpotCutoff,
  kCheckOpLightParameter,
  kCheckOpMatrixMode,
  kCheckOpPushMatrixRoom,
  kCheckOpPopMatrixDepth,
  kCheckSelectBufferNotSelecting,
  kCheckRenderModeCurrent,
  kCheckRenderModeSelectBuffer,
  kCheckRenderModeRequested,
  kCheckOpPushNameRoom,
  kCheckOpPopNamePresent,
  kCheckOpLoadNamePresent,
  kCheckOpPolygonModeFace,
  kCheckOpBindTexture,
  kCheckOpBeginOutside,
  kCheckOpVertexInside,
  kCheckOpEndInside,
  kCheckCount,
};

// Prints the check's assertion message and aborts.
[[noreturn]] void gl_assert_fail(GLCheck check);

// Fails the check unless holds.
inline void gl_check(bool holds, GLCheck check) {
  if (!holds) gl_assert_fail(check);
}
