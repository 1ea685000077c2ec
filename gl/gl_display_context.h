// Render targets: sets of drawing surfaces, one per frame buffer, sharing the one GL context.
// The first target created also creates the context and the last one deleted destroys it. The
// display open builds the system's only target with a surface on each of its two frame buffers
// (glCreateDisplayContext), every flip makes the surface of the new back buffer current
// (glMakeDisplayBufferCurrent), so that GL drawing goes where 2D drawing goes, and the GL
// shutdown step deletes the target.
#pragma once

#include <cstdint>

struct ZBufferSurface;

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
// Number of live render targets.
extern int32_t gl_render_target_count;

// Maps upper memory and builds the display's render target of two surfaces, 0 on back_buffer
// and 1 on front_buffer (RGB565 pictures of width x height), makes surface 0 current and keeps
// the target in gl_render_target; returns 1, or 0 when upper memory ran out (no target, no
// context then).
int glCreateDisplayContext(int32_t width, int32_t height, uint16_t* back_buffer,
                           uint16_t* front_buffer);
// Makes the surface of gl_render_target that draws into frame_buffer the current one; nothing
// when there is no target or no surface on that buffer.
void glMakeDisplayBufferCurrent(const uint16_t* frame_buffer);

// A target of count RGB565 surfaces of width x height on the given frame buffers (a null buffer
// gets a picture of its own); the first target creates the context on its surface 0. A frame
// buffer given holds exactly width x height pixels, row after row, each row width pixels (an odd
// width as well as an even one); nothing outside them is ever written. Null when upper memory
// ran out; a surface that cannot be opened ends the process with status 1 after "Error while
// initializing Z buffer".
RenderTarget* glCreateRenderTarget(int32_t width, int32_t height, uint16_t* const* frame_buffers,
                                   int32_t count);
// Makes surface `index` of the target the one the context draws into.
void glMakeRenderTargetCurrent(RenderTarget* target, int32_t index);
// Resizes every surface onto its new frame buffer (null: a picture of its own), its width rounded
// down to a multiple of 4, rows that many pixels apart; the target's stored size stays.
void glResizeRenderTarget(RenderTarget* target, int32_t width, int32_t height,
                          uint16_t* const* frame_buffers);
// Closes the target's surfaces and frees it; deleting the last target destroys the context.
void glDeleteRenderTarget(RenderTarget* target);
