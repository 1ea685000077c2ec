// The 3D commands: the compiled program's way to the 3D scene (scene_3d), the 2D renderer's GL
// bridge (renderer_2d) and the collision and picking tests. Numbers arrive as doubles: integer
// arguments are truncated toward zero and saturate, colours (0xBBGGRR) take the unsigned
// conversion (negative values give 0), the rest are rounded to single precision. Without a
// scene (before engine start) the commands do nothing and answer 0. Main thread only.
#pragma once

#include <cstdint>

#include "runtime/core/num_array.h"
#include "runtime/core/rt_string.h"

// Passed along by the texture-binding command; the frame step sets it to 0 every frame.
extern int32_t second_texture_mode;
// The cull mode last set by cmd_set_cull_mode (0 after cmd_begin_3d); the 3D sprite restores it.
extern int32_t sprite_cull_mode;

// ---- Frame and state ----

// Clears the depth buffer, sets up the 3D frame, cull mode 0, every light and the special
// light off.
void cmd_begin_3d(double near, double far, double fov);
// Clears the scene's per-frame flag and restores the full-screen viewport.
void cmd_end_3d();
void cmd_clear_depth();
void cmd_set_camera(double eye_x, double eye_y, double eye_z, double target_x, double target_y,
                    double target_z);
void cmd_set_camera_up(double x, double y, double z);
// Mode 0 for the value 0, 1 above it, -1 below it (and for NaN).
void cmd_set_cull_mode(double value);
// Colour 4294967295 (0xFFFFFFFF) switches fog off; -1 gives black fog.
void cmd_set_fog(double colour, double mode, double a, double b);
// One light; with debug_output on, its place and direction are drawn.
void cmd_set_light(double n, double colour, double px, double py, double pz, double dx, double dy,
                   double dz, double cutoff);
void cmd_set_default_light(double n, double colour);
void cmd_set_normals_flag(double value);
// smoothing_mode := n modulo 3 by truncating division (-1 stays -1 and acts as 0).
void cmd_set_smoothing_mode(double n);
void cmd_set_texture_offset(double u, double v);
// Binds two sprite slots' textures for 3D drawing; -1 switches texturing off. A slot above
// 65535 ignores the call.
void cmd_bind_textures(double first, double second);
// second_texture_mode := m (int).
void cmd_set_second_texture_mode(double m);

// ---- Transform stack ----

void cmd_push_transform();
void cmd_pop_transform();
void cmd_translate(double x, double y, double z);
void cmd_scale(double x, double y, double z);
void cmd_rotate(double angle, double x, double y, double z);
// Appends the array as a matrix (GL column order) when it has exactly one dimension of 16
// elements; any other array is ignored.
void cmd_multiply_matrix(const NumArray& array);

// ---- Objects ----

// Resolves the name (plain file, then the media pack) into the string itself and loads the
// object from the path found; nothing happens when no file is found.
void cmd_load_object(RtString& name, double slot);
// Writes the slot's first mesh as a binary model file.
void cmd_save_object(const RtString& name, double slot);
// Opens an object for building in the slot; its first group is a strip.
void cmd_start_object(double slot);
void cmd_add_vertex(double x, double y, double z, double u, double v, double colour);
// Starts a new strip in the object being built.
void cmd_new_group();
void cmd_end_object();
void cmd_draw_object(double slot, double frame);
void cmd_draw_object_tween(double slot, double a, double b, double factor, double tween);
// The render vertices of frame 0 over the slot's meshes (three per triangle).
double cmd_get_face_count(double slot);
// array := 3 x 9: the render vertices i, i + 1 and i + 2 of frame f counted over the slot's
// meshes, one a row (x, y, z, u, v, packed colour, normal x, y, z); rows past the chosen
// mesh's end, and every row when no mesh holds i, are 0.
void cmd_get_face(double slot, double frame, double index, NumArray& array);

// ---- Debug drawing and text ----

void cmd_draw_axes(double x, double y, double z);
// Width and size are limited to 1..512.
void cmd_draw_line_3d(double x1, double y1, double z1, double x2, double y2, double z2,
                      double width, double colour);
void cmd_draw_point_3d(double x, double y, double z, double size, double colour);
// A sprite facing the camera, drawn without culling; slots outside 0..65535 draw nothing.
void cmd_draw_sprite_3d(double slot, double x, double y, double z, double size);
// Text of the current font at a 3D point.
void cmd_print_3d(const RtString& text, double x, double y, double z, double size);
// Writes the text and a line end to standard output.
void cmd_debug_print(const char* text);

// ---- Collision and picking (debug_output on: the tested shape is drawn, red on a hit,
// green otherwise) ----

// The colour (0xBBGGRR) and line width of a tested shape's debug drawing: red on a hit, green
// otherwise; a sphere or box 1 wide on a hit and 5 wide otherwise, a ray the other way round.
struct DebugShapeStyle {
  uint32_t colour;
  float width;
};
DebugShapeStyle debug_shape_style(bool ray, bool hit);

// 1.0 when the sphere touches the slot's object at the frame, else 0.0.
double cmd_collide_sphere(double slot, double frame, double radius, double x, double y, double z);
// 1.0 when the box centred on x, y, z, size wide and deep and height high touches the object.
double cmd_collide_box(double slot, double frame, double x, double y, double z, double size,
                       double height);
// The hit distance along the ray (negative: behind the start), 0 when nothing is hit.
double cmd_collide_ray(double slot, double frame, double sx, double sy, double sz, double dx,
                       double dy, double dz);
// The window position (y from the top) and depth of a world point; the variables keep their
// values when it cannot be projected.
void cmd_project_point(double x, double y, double z, double& win_x, double& win_y, double& depth);
// The world point of a window position (y from the top) and depth; the variables keep their
// values when it cannot be unprojected.
void cmd_unproject_point(double win_x, double win_y, double depth, double& x, double& y, double& z);
