// The GL renderer's display render target: the display open builds it on its back buffer
// (glCreateDisplayContext) and the GL shutdown step deletes it (glDeleteRenderTarget).
#pragma once

#include <cstdint>

struct ZBufferSurface;

// A set of drawing surfaces, one per frame buffer, sharing the one GL context.
struct RenderTarget {
  // count surfaces drawn into (upper memory).
  ZBufferSurface** surfaces;
  // The count frame buffers passed at creation (upper memory).
  uint16_t** frame_buffers;
  // Number of surfaces.
  int32_t count;
  // Size given at creation.
  int32_t width;
  int32_t height;
};

// The display's render target; null before the display opens and after the GL shutdown.
extern RenderTarget* gl_render_target;

// Maps upper memory and builds the display's one-surface render target on frame_buffer (an
// RGB565 picture of width x height in upper memory), kept in gl_render_target; returns 1.
int glCreateDisplayContext(int32_t width, int32_t height, uint16_t* frame_buffer);

// Releases a render target and its arrays.
void glDeleteRenderTarget(RenderTarget* target);
