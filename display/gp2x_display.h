// The GP2X display: two 320 x 240 RGB565 frame buffers in upper memory, one shown while all 2D
// and GL drawing goes to the other, swapped at vertical sync; the 2D blitter (copy, keyed copy,
// fill, clear) and the processor primitives (pixels in three alpha modes, lines, rectangles).
// Registers are reached only through the platform seam. Main thread only. The register layout
// and the display's own steps are in display_internal.h.
#pragma once

#include <cstdint>

// Writes one RGB565 pixel of the back buffer.
using PixelWriteFn = void (*)(uint16_t* pixel, uint16_t colour);

// Stores the colour.
void pixel_write_plain(uint16_t* pixel, uint16_t colour);
// Mixes the colour over the pixel by -alpha / 256 (alpha mode negative).
void pixel_write_blend(uint16_t* pixel, uint16_t colour);
// Adds the colour scaled by alpha / 256 to the pixel, saturating per component (alpha positive).
void pixel_write_add(uint16_t* pixel, uint16_t colour);

// The display object; the one instance is `display`.
class Gp2xDisplay {
 public:
  // Not open: plain drawing, rotated 1, no back buffer.
  constexpr Gp2xDisplay() = default;
  // The exit-time clean-up: GL shutdown, "Cleaning up...", saved registers and clock back.
  ~Gp2xDisplay();

  // Maps upper memory, the registers and the frame buffers, shows 0x3101000, clears the back
  // buffer 0x3381000 and builds the GL context with a surface on each frame buffer, drawing
  // into the back buffer. The mode is taken and not used.
  void Open(int32_t mode, int32_t width, int32_t height, uint8_t rotated);
  // Shows the back buffer at the next vertical sync, draws into the other one (2D and GL);
  // plain drawing.
  void Flip();
  // Blitter clear of the whole back buffer to black.
  void ClearBackBuffer();
  // Filled rectangle; a negative w or h extends left or up. Clipped to the screen.
  void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour);
  // Line in viewport coordinates, through pixel_write; pixels off the screen are skipped.
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour);
  // Clamps to -255..255 and picks the pixel writer: 0 plain, negative blend, positive add.
  void SetAlphaMode(int16_t value);
  // Back-buffer pixel at viewport coordinates, 0 off the screen.
  uint16_t GetPixel(int32_t x, int32_t y) const;
  // The size; width and height swapped when rotated is set.
  void GetSize(int32_t* out_width, int32_t* out_height) const;
  // Shuts the GL renderer down when a back buffer exists and forgets the back buffer.
  void Close();
  // The viewport the per-pixel primitives and the sprites draw in, from a request: origin
  // (max(x, 0), max(y, 0)), size w x h cut at the screen's right and bottom edges, and never
  // below 0 (an origin past an edge leaves nothing to draw into).
  void SetViewport(int32_t x, int32_t y, int32_t w, int32_t h);
  // Writes one back-buffer pixel through the pixel writer of the current alpha mode.
  void WritePixel(uint16_t* pixel, uint16_t colour) const { pixel_write_(pixel, colour); }

  // Rotated flag; only GetSize reads it.
  uint8_t rotated() const { return rotated_; }
  // Alpha mode, -255..255: 0 plain, negative blend, positive add.
  int32_t alpha() const { return alpha_; }
  // The frame buffer being shown.
  uint16_t* front_buffer() const { return front_buffer_; }
  // Screen size given to Open.
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  // Clipped viewport origin; the per-pixel primitives draw relative to it.
  int32_t viewport_x() const { return viewport_x_; }
  int32_t viewport_y() const { return viewport_y_; }
  // Clipped viewport size.
  int32_t viewport_width() const { return viewport_width_; }
  int32_t viewport_height() const { return viewport_height_; }
  // width x height.
  int32_t pixel_count() const {
    return static_cast<int32_t>(static_cast<uint32_t>(width_) * static_cast<uint32_t>(height_));
  }
  // The frame buffer all 2D drawing writes; null while the display is not open.
  uint16_t* back_buffer() const { return back_buffer_; }
  // Pixel writer of the current alpha mode.
  PixelWriteFn pixel_write() const { return pixel_write_; }

 private:
  // The flip swaps the two buffers (display_internal.h).
  friend void flip_buffers();
  // The tests' direct changes of the state (display_test_access.h).
  friend void display_patch_size(int32_t width, int32_t height);
  friend void display_patch_rotated(uint8_t rotated);

  uint8_t rotated_ = 1;
  int32_t alpha_ = 0;
  uint16_t* front_buffer_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t viewport_x_ = 0;
  int32_t viewport_y_ = 0;
  int32_t viewport_width_ = 0;
  int32_t viewport_height_ = 0;
  uint16_t* back_buffer_ = nullptr;
  PixelWriteFn pixel_write_ = pixel_write_plain;
};

// The display. Its clean-up runs as an exit handler once init_display_globals registered it.
extern Gp2xDisplay& display;

// Registers the display's clean-up as an exit handler (once). The engine's static construction
// calls it first of all, so that the clean-up runs last.
void init_display_globals();

// Physical addresses of the back buffer and of the shown buffer; swapped by every flip.
extern uint32_t back_phys;
extern uint32_t front_phys;

// Blitter copy of a width x height RGB565 rectangle from a source at a physical address into the
// back buffer at (dx, dy).
void blit_copy(uint32_t source_phys, int32_t sx, int32_t sy, int32_t source_stride, int32_t dx,
               int32_t dy, int32_t width, int32_t height);
// As blit_copy, skipping source pixels equal to key.
void blit_copy_keyed(uint32_t source_phys, int32_t sx, int32_t sy, int32_t source_stride,
                     int32_t dx, int32_t dy, int32_t width, int32_t height, uint16_t key);

// Makes memory written by the blitter visible to the processor.
void flush_cpu_caches();
