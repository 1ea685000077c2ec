// Render targets and the display's context (see gl_display_context.h).
#include "gl/gl_display_context.h"

#include <cstdio>
#include <cstdlib>

#include "gl/gl_context.h"
#include "gl/gl_memory.h"
#include "gl/zbuffer.h"

// Set only by glCreateDisplayContext; cleared when that target is deleted.
RenderTarget* gl_render_target = nullptr;
int32_t gl_render_target_count = 0;

namespace {

// Frees only the arrays and the struct; glDeleteRenderTarget closes the surfaces first.
void free_target(RenderTarget* target) {
  gl_free(target->surfaces);
  gl_free(target->frame_buffers);
  gl_free(target);
}

}  // namespace

RenderTarget* glCreateRenderTarget(int32_t width, int32_t height, uint16_t* const* frame_buffers,
                                   int32_t count) {
  // A count below 1 yields no target.
  if (count < 1) return nullptr;
  auto* target = gl_alloc_zero<RenderTarget>();
  if (target == nullptr) return nullptr;
  target->surfaces = gl_alloc_zero<ZBufferSurface*>(static_cast<uint64_t>(count));
  target->frame_buffers = gl_alloc_zero<uint16_t*>(static_cast<uint64_t>(count));
  if (target->surfaces == nullptr || target->frame_buffers == nullptr) {
    free_target(target);
    return nullptr;
  }
  // The pointers are copied, so the caller's array need not outlive the call.
  for (int32_t i = 0; i < count; ++i) target->frame_buffers[i] = frame_buffers[i];
  for (int32_t i = 0; i < count; ++i) {
    target->surfaces[i] =
        zbOpen(width, height, kZbModeRgb565, 0, nullptr, nullptr, target->frame_buffers[i]);
    if (target->surfaces[i] == nullptr) {
      std::fprintf(stderr, "Error while initializing Z buffer\n");
      std::exit(1);
    }
    // The caller's picture holds width x height pixels and no more: its rows lie exactly width
    // pixels apart, whatever the width (the surface pads them to whole words only in a picture
    // of its own).
    if (target->frame_buffers[i] != nullptr) target->surfaces[i]->line_size = 2 * width;
  }
  // A later target shares the existing context and is drawn into through
  // glMakeRenderTargetCurrent. The count is raised before glInitContext, so that a failure's
  // glDeleteRenderTarget lowers it again and, at 0, calls glCloseContext.
  const bool first = gl_render_target_count == 0 || gl_current_context == nullptr;
  ++gl_render_target_count;
  target->count = count;
  target->width = width;
  target->height = height;
  if (first && glInitContext(target->surfaces[0]) == nullptr) {
    glDeleteRenderTarget(target);
    return nullptr;
  }
  return target;
}

// Without a context, or with an index outside 0 to count - 1, nothing changes.
void glMakeRenderTargetCurrent(RenderTarget* target, int32_t index) {
  if (gl_current_context == nullptr || target == nullptr || index < 0 || index >= target->count)
    return;
  gl_current_context->zb = target->surfaces[index];
}

void glResizeRenderTarget(RenderTarget* target, int32_t width, int32_t height,
                          uint16_t* const* frame_buffers) {
  if (target == nullptr) return;
  for (int32_t i = 0; i < target->count; ++i) {
    // A null frame_buffers array passes null for every surface.
    zbResize(target->surfaces[i], frame_buffers != nullptr ? frame_buffers[i] : nullptr, width,
             height);
  }
}

void glDeleteRenderTarget(RenderTarget* target) {
  if (target == nullptr) return;
  GLContext* c = gl_current_context;
  for (int32_t i = 0; i < target->count; ++i) {
    // A context that outlives this target must not keep drawing into a closed surface.
    if (c != nullptr && c->zb == target->surfaces[i]) c->zb = nullptr;
    zbClose(target->surfaces[i]);
  }
  free_target(target);
  // Only the pointer value is compared here; the target itself is not read after being freed.
  if (target == gl_render_target) gl_render_target = nullptr;
  if (gl_render_target_count > 0) --gl_render_target_count;
  if (gl_render_target_count == 0) glCloseContext();
}

int glCreateDisplayContext(int32_t width, int32_t height, uint16_t* back_buffer,
                           uint16_t* front_buffer) {
  UpperInit();
  uint16_t* const buffers[2] = {back_buffer, front_buffer};
  RenderTarget* target = glCreateRenderTarget(width, height, buffers, 2);
  if (target == nullptr) return 0;
  glMakeRenderTargetCurrent(target, 0);
  gl_render_target = target;
  return 1;
}

void glMakeDisplayBufferCurrent(const uint16_t* frame_buffer) {
  RenderTarget* target = gl_render_target;
  if (target == nullptr) return;
  for (int32_t i = 0; i < target->count; ++i) {
    // The loop does not stop at a match. If both entries hold the same buffer, surface 1 ends
    // current.
    if (target->frame_buffers[i] == frame_buffer) glMakeRenderTargetCurrent(target, i);
  }
}
