// The display render target, as far as the display needs it: the record and its frame-buffer
// array in upper memory. Drawing surfaces and the GL context itself are the renderer's part.
#include "gl/gl_display_context.h"

#include "gl/gl_textures.h"
#include "upper/upper_memory.h"

RenderTarget* gl_render_target = nullptr;

int glCreateDisplayContext(int32_t width, int32_t height, uint16_t* frame_buffer) {
  UpperInit();
  auto* target = static_cast<RenderTarget*>(UpperMalloc(sizeof(RenderTarget)));
  if (target == nullptr) return 1;
  auto** buffers = static_cast<uint16_t**>(UpperMalloc(sizeof(uint16_t*)));
  if (buffers == nullptr) {
    UpperFree(target);
    return 1;
  }
  buffers[0] = frame_buffer;
  target->surfaces = nullptr;
  target->frame_buffers = buffers;
  target->count = 1;
  target->width = width;
  target->height = height;
  gl_render_target = target;
  gl_texture_store_open();
  return 1;
}

void glDeleteRenderTarget(RenderTarget* target) {
  if (target == nullptr) return;
  if (target == gl_render_target) gl_texture_store_close();
  UpperFree(target->frame_buffers);
  UpperFree(target);
}
