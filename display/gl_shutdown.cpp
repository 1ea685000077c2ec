// The GL shutdown step (see gl_shutdown.h).
#include "display/gl_shutdown.h"

#include "display/upper_memory.h"
#include "gl/gl_display_context.h"
#include "platform/platform.h"

int glShutdown() {
  if (gl_render_target != nullptr) {
    glDeleteRenderTarget(gl_render_target);
    gl_render_target = nullptr;
  }
  if (upper_base != nullptr) {
    platform_mem_close(upper_mem_fd);
    upper_mem_fd = -1;
    upper_base = nullptr;
  }
  return 1;
}
