// The GL shutdown step (see gl_shutdown.h).
#include "display/gl_shutdown.h"

#include "gl/gl_display_context.h"
#include "upper/upper_memory.h"

int glShutdown() {
  if (gl_render_target != nullptr) {
    glDeleteRenderTarget(gl_render_target);
    gl_render_target = nullptr;
  }
  UpperClose();
  return 1;
}
