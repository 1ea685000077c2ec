// The 2D commands: the compiled program's way to the 2D renderer and the display. Numbers are
// the language's doubles: slots and coordinates marked int are truncated and saturated,
// colours are unsigned 32-bit 0xBBGGRR, other coordinates are rounded to single precision.
// Results are doubles; truth values are 1.0 and 0.0. Main thread only.
#pragma once

#include <cstdint>

class RtString;

// ---- Screen and drawing state ----

// Releases the background (screen surface 0) and clears the back buffer to black.
void cmd_clear_screen();
// 0: plain drawing, colour factor 1. Negative: blend, positive: add, at |v| x 255 (at least 1,
// at most 255); the colour factor (at most 1.0) also becomes the GL colour. NaN counts as 0.
void cmd_set_alpha_mode(double v);
// Viewport (int x, y, w, h; w or h <= 0 is the full screen); clears the 3D scene's frame flag.
void cmd_set_viewport(double x, double y, double w, double h);

// ---- Sprites ----

// Draws sprite slot at (x, y).
void cmd_draw_sprite(double slot, double x, double y);
// Draws the slot stretched onto width x height at (x, y).
void cmd_stretch_sprite(double slot, double x, double y, double width, double height);
// Draws the slot rotated by angle degrees.
void cmd_rotate_sprite(double slot, double x, double y, double angle);
// Draws the slot rotated and zoomed.
void cmd_rotozoom_sprite(double slot, double x, double y, double angle, double zoom);
// Draws the slot scaled by |fx| x |fy| about its centre.
void cmd_zoom_sprite(double slot, double x, double y, double fx, double fy);
// Grabs the back-buffer rectangle (int) into the slot.
void cmd_grab_sprite(double slot, double x, double y, double width, double height);
// Grabs the screen into the background surface.
void cmd_grab_background();
// The slot's first GL texture name, 0 = none.
int32_t sprite_gl_texture(int32_t slot);
// 1.0 when slot1 at (x1, y1) and slot2 at (x2, y2) overlap in a drawn pixel.
double cmd_sprite_collision(double slot1, double x1, double y1, double slot2, double x2, double y2);
// The slot's size into the two variables.
void cmd_get_sprite_size(double slot, double& width, double& height);
// Clears the slot and loads the file found for name, black-purple 0x8000FF transparent.
void cmd_load_sprite(double slot, const RtString& name);
// Saves the slot as a 24-bit BMP file.
void cmd_save_sprite_bmp(double slot, const RtString& name);

// ---- Polygons (drawn through the GL renderer) ----

// Starts a polygon textured by the slot (int, -1 = none).
void cmd_begin_polygon(double slot);
// Adds a vertex: x, y (int), texture x, y in sprite pixels, colour.
void cmd_polygon_vertex(double x, double y, double tx, double ty, double color);
// Draws the polygon as one triangle fan.
void cmd_end_polygon();

// ---- Pixels, lines, rectangles ----

// A line between the two points.
void cmd_draw_line(double x1, double y1, double x2, double y2, double color);
// One pixel.
void cmd_set_pixel(double x, double y, double color);
// The back-buffer pixel (int x, y) as 0xBBGGRR; 0 outside the screen.
double cmd_get_pixel(double x, double y);
// A filled rectangle between two corners in any order, both inclusive.
void cmd_fill_rect(double x1, double y1, double x2, double y2, double color);

// ---- Text ----

// current_font = n clamped to 0..15.
void cmd_set_font(double n);
// Makes font n (clamped) current and loads the file found for name into it; the built-in
// font when that fails.
void cmd_load_font(double n, const RtString& name);
// Glyph size of the current font.
void cmd_get_font_size(double& width, double& height);
// Prints the text with the current font.
void cmd_print_text(const RtString& text, double x, double y);
// Prints the number's text with the current font.
void cmd_print_number(double number, double x, double y);

// ---- Backgrounds and screen files ----

// Loads the file found for name as the background and draws it; a black screen without one.
void cmd_load_background(const RtString& name);
// Fades the file found for name in from black over about 1.5 s; it then is the background.
void cmd_blend_background(const RtString& name);
// Saves the screen as a 24-bit BMP file.
void cmd_save_screen_bmp(const RtString& name);

// ---- Frames and timing ----

// Frame rate of the pacing (int).
void cmd_limit_fps(double fps);
// 1.0 while the renderer-active flag is set.
double cmd_is_renderer_active();
// Renderer-clock milliseconds since engine start.
double cmd_elapsed_milliseconds();
// Renderer-clock milliseconds since the previous frame's start; 1.0 when not positive.
double cmd_frame_time();
// Has no effect on the screen; runs five frame steps.
void cmd_set_screen_mode(double width, double height, double depth);
// The renderer's screen size into the two variables.
void cmd_get_screen_size(double& width, double& height);
