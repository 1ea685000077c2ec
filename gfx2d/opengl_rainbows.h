// OpenGLRainbows: the one 2D renderer. It owns the sprite bank (65,536 slots with their GL
// texture names and sizes), the 16 screen surfaces (surface 0 is the background copied into
// every new back buffer), the 16 bitmap fonts, the requested viewport, the colour factor of
// GL-drawn 2D primitives, the renderer clock's time base and the frame pacing. Most operations
// forward to a SpriteSurface, a BitmapFont or the display. Main thread only.
//
// The sprite bank's tables and the fonts (about 4 MB in all) are block tables: a block of 1,024
// slots, or a font, is made the first time one of its entries is reached, so building the
// renderer writes none of them and a program pays only for the slots it uses.
//
// Slot numbers outside the tables (sprites 0..65535, screens and fonts 0..15) are ignored.
#pragma once

#include <cstdint>

#include "gfx2d/bitmap_font.h"
#include "gfx2d/renderer_clock.h"
#include "gfx2d/sprite_surface.h"
#include "runtime/core/block_table.h"

// Number of sprite slots.
constexpr int32_t kSpriteSlots = 65536;
// Number of screen surfaces.
constexpr int32_t kScreenSurfaces = 16;
// Number of font slots.
constexpr int32_t kFontSlots = 16;
// Sprite slots per block of the sprite bank's tables.
constexpr int32_t kSpriteBlockSlots = 1024;

// The two GL texture names of a sprite slot; 0 = none.
struct SpriteTextureNames {
  int32_t first = 0;
  int32_t second = 0;
};

// A table of one entry per sprite slot, made in blocks of kSpriteBlockSlots slots.
template <typename T, typename First = FirstByDefault<T>>
using SpriteSlotTable = BlockTable<T, kSpriteSlots, kSpriteBlockSlots, First>;

class OpenGLRainbows {
 public:
  // Every slot empty: texture names 0, image sizes -1, sprite sizes 0, nothing bound; colour
  // factor 0, time base 0, GL not ready.
  OpenGLRainbows();
  // Deletes the slots' GL texture names (when GL is ready) and releases every surface.
  virtual ~OpenGLRainbows();
  OpenGLRainbows(const OpenGLRainbows&) = delete;
  OpenGLRainbows& operator=(const OpenGLRainbows&) = delete;

  // ---- Life cycle and frame ----

  // Sets the frame rate, stores the size, flag and option, opens the display (and with it the
  // GL context), starts the frame deadline now and sets the full-screen viewport; returns 1.
  // The first argument has no effect.
  int InitScreen(intptr_t unused, int32_t width, int32_t height, int32_t flag, int32_t fps,
                 int32_t option);
  // Flips, prepares the new back buffer (background copy or black) and waits for the frame
  // deadline; returns the milliseconds spent waiting plus 1.0.
  double ShowScreen();
  // The renderer's part of the frame step: ShowScreen, then the per-frame drawing state put
  // back in this order: alpha mode 0, colour factor 1.0, GL colour white, screen surface 0
  // (the background) drawn, the full-screen viewport.
  void PresentFrame();
  // frame_period = 1000 / fps, or 2.0 when fps <= 0.
  void SetFrameRateLimit(int32_t fps);
  // time_base = the clock source's reading now.
  void ResetTimer();
  // Stores the screen size and resets both viewports to the full display.
  void ResetScreenSize(int32_t width, int32_t height);
  // Has no effect on this platform.
  void SetScreenMode(int32_t width, int32_t height, int32_t depth, int32_t flags);
  // The platform has no window events: always 1.
  int PollEvents();
  // active = 1 / 0; return 1.
  int SetActive();
  int ClearActive();
  // Requested viewport (x, y, w, h); w or h <= 0 means the display's own width and height (the
  // frame buffer's, never the swapped size of a rotated display). The display's
  // viewport is the request clipped to the screen.
  void SetViewport(int32_t x, int32_t y, int32_t w, int32_t h);
  // The renderer clock: milliseconds since time_base.
  double NowMs() const;

  // ---- Sprites ----

  // Clears the slot and loads the file (BMP, else PNG) with the key colour (0xBBGGRR); both
  // size pairs become the image size. 1 on success, 0 otherwise (slot left cleared).
  int LoadSprite(int32_t slot, const char* name, uint32_t key);
  // Deletes the slot's GL texture names (when GL is ready), resets its sizes, releases it.
  void ClearSprite(int32_t slot);
  // ClearSprite for every slot, then releases the screen surfaces.
  void ClearAllSprites();
  // Draws the slot with its top-left corner at the truncated (x, y).
  void DrawSprite(int32_t slot, float x, float y);
  // Draws the slot stretched onto (x, y) .. (x + width, y + height).
  void DrawSpriteStretched(int32_t slot, float x, float y, float width, float height);
  // Draws the slot rotated by angle degrees and zoomed, centred where DrawSprite would be.
  void DrawSpriteRotoZoom(int32_t slot, float x, float y, float angle, float zoom);
  // 1 when slot1 at (x1, y1) and slot2 at (x2, y2) share a pixel that is not transparent.
  int SpriteCollision(int32_t slot1, int32_t slot2, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Copies the back-buffer rectangle into the slot; both size pairs become (width, height).
  void GrabSprite(int32_t slot, int32_t x, int32_t y, int32_t width, int32_t height);
  // The slot surface's size (0, 0 for an empty or unknown slot).
  void GetSpriteSize(int32_t slot, int32_t* width, int32_t* height) const;
  // Saves the slot as a 24-bit BMP file; 1 when written.
  int SaveSpriteBmp(int32_t slot, const char* name);

  // ---- Screen surfaces ----

  // Loads the file (BMP, else PNG, no key) into screen n; 1 on success, 0 (surface unchanged)
  // when no reader accepts it.
  int LoadScreenSurface(int32_t n, const char* name);
  // Draws screen n at (0, 0).
  void DrawScreenSurface(int32_t n);
  // Copies the whole screen into screen n.
  void GrabScreenSurface(int32_t n);
  // Releases screen n.
  void ClearScreenSurface(int32_t n);
  // Grabs the whole screen and saves it as a 24-bit BMP file; 1 when written.
  int SaveScreenBmp(const char* name);

  // ---- Fonts ----

  // BitmapFont::Load into font n; 1 on success.
  int LoadFont(int32_t n, const char* name);
  // Installs the built-in 5 x 6 font (128 glyphs of 8 x 8) in font n.
  void LoadBuiltinFont(int32_t n);
  // Prints text with font n at the truncated (x, y).
  void PrintText(int32_t n, const char* text, float x, float y);
  // Glyph width and height of font n (0, 0 for an unknown slot).
  void GetFontSize(int32_t n, int32_t* width, int32_t* height) const;

  // ---- Pixels, lines, rectangles (script colours 0xBBGGRR) ----

  // One pixel at (x, y) + the viewport origin through the display's pixel writer, only inside
  // the screen.
  void SetPixel(float x, float y, uint32_t color);
  // The back-buffer pixel at (x, y) + the viewport origin as 0xBBGGRR; 0 outside the screen.
  uint32_t GetPixel(int32_t x, int32_t y) const;
  // A line between the truncated points.
  void DrawLine(float x1, float y1, float x2, float y2, uint32_t color);
  // A filled rectangle, both corners inclusive.
  void FillRect(float x1, float y1, float x2, float y2, uint32_t color);

  // ---- GL bridge (opengl_rainbows_gl.cpp, with the GL renderer) ----

  // Binds the slot's GL texture, uploading it on first use; names, when given, replaces the
  // slot's own name table. The third argument is not read.
  void BindSpriteTexture(int32_t slot, int32_t slot2, int32_t unused, const int32_t* names);
  // Empties the polygon list and remembers the texture slot (-1: untextured).
  void BeginPolygonList(int32_t slot);
  // Appends one vertex: position, texture position in sprite pixels (v from the top), colour
  // 0xBBGGRR scaled by the colour factor (0x8000FF gets alpha 0).
  void AddPolygonVertex(float x, float y, float u, float v, uint32_t color);
  // Draws the polygon list as one smooth triangle fan, positions in pixels of the GL viewport
  // (y down from its top); the list stays until the next begin, the binding is kept.
  void DrawPolygonList();
  // A textured quad of the slot facing the camera, standing on (x, y, z); the binding is kept.
  void DrawSpriteBillboard(int32_t slot, float x, float y, float z, float size);
  // Text of font n at (x, y, z), centred on it: glyph quads in 3D cut from the font image in
  // sprite slot 65520 + n (size > 0), or 2D text at the projected point (size 0). Lighting is
  // off while it draws; the binding is kept.
  void DrawText3D(int32_t n, const char* text, float x, float y, float z, float size);

  // ---- State ----

  // GL texture names of every sprite slot.
  SpriteSlotTable<SpriteTextureNames> texture_names;
  // GL binding state of the bridge; -1: nothing bound yet, so that the binding the GL drawing
  // puts back before any bind leaves texturing off.
  int32_t bound_slot = -1;
  int32_t bound_slot2 = -1;
  int32_t bound_extra = 0;
  // Size of the image loaded or grabbed into each slot; -1 = none.
  SpriteSlotTable<int32_t, FirstIs<int32_t, -1>> image_widths;
  SpriteSlotTable<int32_t, FirstIs<int32_t, -1>> image_heights;
  // Drawing size of each slot; 0 = none.
  SpriteSlotTable<int32_t> sprite_widths;
  SpriteSlotTable<int32_t> sprite_heights;
  // Multiplier of GL-drawn 2D colours.
  float color_factor = 0.0f;
  // The sprite bank.
  SpriteSlotTable<SpriteSurface> sprites;
  // Screen surfaces; 0 is the background.
  SpriteSurface screens[kScreenSurfaces];
  // Fonts, each made on first use.
  BlockTable<BitmapFont, kFontSlots, 1> fonts;
  // The size given to InitScreen.
  int32_t screen_width = 0;
  int32_t screen_height = 0;
  // InitScreen's flag and option, stored only.
  int32_t screen_flag = 0;
  // Renderer-active flag.
  uint8_t active = 0;
  int32_t screen_option = 0;
  // The viewport as last requested (the display holds the clipped one).
  int32_t view_x = 0;
  int32_t view_y = 0;
  int32_t view_width = 0;
  int32_t view_height = 0;
  // 1 once InitScreen has opened the display and the GL context.
  uint8_t gl_ready = 0;
  // Deadline of the next frame in renderer milliseconds.
  double next_frame_time = 0.0;
  // Frame period in milliseconds.
  double frame_period = 0.0;
  // Origin of the renderer clock.
  ClockReading time_base;
};

// The 2D renderer; null before engine start and after shutdown.
extern OpenGLRainbows* renderer_2d;
// Font slot of the print commands.
extern int32_t current_font;
