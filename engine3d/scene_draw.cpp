// Object drawing: the frames of each mesh chosen or interpolated into its work array, the view
// cull, the textures of the bound sprite slots or of a scene file, the software special light,
// and one glDrawArrays of triangles through the transform stack. DrawMesh runs its stages in
// the order they are defined here; the stages' paths for GL extensions live in
// scene_draw_extensions.cpp.
#include <GL/gl.h>

#include <cstdint>

#include "engine3d/collision_matrix.h"
#include "engine3d/float3_maths.h"
#include "engine3d/rainbows3d.h"
#include "engine3d/scene_draw_internal.h"
#include "engine3d/scene_frames.h"
#include "engine3d/scene_maths.h"
#include "gfx2d/gl_extensions.h"
#include "gfx2d/opengl_rainbows.h"

namespace {

int32_t smallest(int32_t a, int32_t b, int32_t c) {
  const int32_t ab = a < b ? a : b;
  return ab < c ? ab : c;
}

// The special light's position in the object's space: the inverse of the object matrix m
// (column order, affine) applied to the world point. A singular matrix leaves the point.
Float3 object_space_point(const float m[16], const float world[3]) {
  const Minors3 n = minors3(m);
  const double det = n.determinant;
  const double px = world[0] - m[12], py = world[1] - m[13], pz = world[2] - m[14];
  if (det == 0.0 || !(det == det)) {
    return Float3{static_cast<float>(px), static_cast<float>(py), static_cast<float>(pz)};
  }
  const double(&p)[3][3] = n.minor;
  const double x = (p[0][0] * px - p[0][1] * py + p[0][2] * pz) / det;
  const double y = (-p[1][0] * px + p[1][1] * py - p[1][2] * pz) / det;
  const double z = (p[2][0] * px - p[2][1] * py + p[2][2] * pz) / det;
  return Float3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// ---- The stages of DrawMesh ----

// The cull: true when the sphere holding both frames, through the modelview and the transform
// stack, lies in the view.
bool frames_in_view(const Rainbows3D& scene, const MeshFrame& fa, const MeshFrame& fb) {
  float object_to_eye[16];
  matrix_identity(object_to_eye);
  glGetFloatv(GL_MODELVIEW_MATRIX, object_to_eye);
  scene.MultiplyByTransformStack(object_to_eye);
  const Sphere bounds = enclose_spheres(Sphere{fa.centre, fa.radius}, Sphere{fb.centre, fb.radius});
  return sphere_in_view(scene.view_cull, transform_sphere(object_to_eye, bounds));
}

// The normals the special light needs (with tangents for bump lighting) and the work array;
// returns the number of vertices to draw.
int32_t prepare_vertices(const Rainbows3D& scene, MeshObjectX& mesh, const MeshFrame& fa,
                         const MeshFrame& fb) {
  if (scene.special_light_on != 0) {
    if (scene.special_light_mode == kSpecialLightBump) {
      mesh.BuildNormals(1, scene.smoothing_mode == kSmoothingSmoothed ? 1 : 0, 1);
    } else {
      mesh.BuildNormals(1, 0, 0);
    }
  }
  if (mesh.work_vertices.used == 0) mesh.BuildArrays();
  // Frames of different lengths draw as many vertices as the shortest holds.
  return smallest(mesh.work_vertices.used, fa.render_vertices.used, fb.render_vertices.used);
}

// The special light's place in the space of the object the transform stack places.
Float3 special_light_in_object(const Rainbows3D& scene) {
  float m[16];
  matrix_identity(m);
  glPushMatrix();
  glLoadIdentity();
  scene.ApplyTransformStack();
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  glPopMatrix();
  return object_space_point(m, scene.special_light_position);
}

// The first count records of the work array: position and normal a fraction f of the way from
// frame fa to frame fb, the special light's terms when light_terms is set (light in the object's
// space), the texture offsets added.
void fill_work_array(const Rainbows3D& scene, MeshObjectX& mesh, const MeshFrame& fa,
                     const MeshFrame& fb, float f, int32_t count, bool light_terms, Float3 light) {
  MeshVertex* work = mesh.work_vertices.items;
  for (int32_t i = 0; i < count; ++i) {
    MeshVertex& w = work[i];
    // The whole record from the first frame, so that texture offsets and colours never
    // build up from draw to draw; position and normal between the frames.
    w = fa.render_vertices.items[i];
    if (f != 0.0f) {
      const MeshVertex& to = fb.render_vertices.items[i];
      w.position = f3_lerp(w.position, to.position, f);
      w.normal = f3_lerp(w.normal, to.normal, f);
    }
    if (light_terms) {
      write_special_light_terms(w, light, scene.special_light_mode, mesh.colour_index_scale);
    }
    w.u += scene.texture_offset_u;
    w.v += scene.texture_offset_v;
  }
}

// The vertex array of count records at source, through a vertex buffer when buffers is set
// (frame 0's own array in one filled once, the work array in one refilled every draw). Returns
// the base the other arrays are addressed from.
uintptr_t set_vertex_array(MeshObjectX& mesh, const MeshVertex* source, int32_t count,
                           bool buffers) {
  uintptr_t base = reinterpret_cast<uintptr_t>(source);
  if (buffers) {
    const bool static_frame = source == mesh.frames[0].render_vertices.items;
    base = fill_vertex_buffer(static_frame ? &mesh.gl_buffer_0 : &mesh.gl_buffer_1, source, count,
                              static_frame);
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, kStride, at(base, 0));
  return base;
}

// A bound slot's GL name: from the table when one is given, else the sprite slot's own; 0 for
// no slot (s < 0) or one outside the table.
GLuint slot_texture_name(const OpenGLRainbows* renderer, const GrowArray<int32_t>* names,
                         int32_t s) {
  if (s < 0) return 0;
  if (names != nullptr) return s < names->used ? static_cast<GLuint>(names->items[s]) : 0;
  if (s >= kSpriteSlots) return 0;
  const SpriteTextureNames& n = renderer->texture_names[s];
  return static_cast<GLuint>(renderer->bound_extra == 0 ? n.first : n.second);
}

// The textures and the colour array: the special light's texture units when light_units is
// set, else the bound slots (the second on unit 1 when the GL has units) and the mesh's colours.
void set_texture_arrays(const Rainbows3D& scene, const MeshObjectX& mesh,
                        const GrowArray<int32_t>* names, uintptr_t base, bool units,
                        bool light_units) {
  const OpenGLRainbows* renderer = scene.renderer;
  const int32_t bound = renderer != nullptr ? renderer->bound_slot : -1;
  const int32_t bound2 = renderer != nullptr ? renderer->bound_slot2 : -1;
  if (light_units) {
    bind_special_light_units(scene.special_light_mode, base, mesh.second_texture, bound >= 0,
                             slot_texture_name(renderer, names, bound));
    return;
  }
  if (bound >= 0) {
    if (units && bound2 >= 0) bind_second_unit(slot_texture_name(renderer, names, bound2), base);
    glBindTexture(GL_TEXTURE_2D, slot_texture_name(renderer, names, bound));
    texture_coords_at(base, kTexCoordAt);
  }
  if (mesh.has_colours != 0) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(3, GL_FLOAT, kStride, at(base, kColourAt));
  }
}

// The draw through the transform stack, with the normal array when a GL light or the normals
// flag wants it; afterwards every array is disabled, the extension state reset and the colour
// factor k set again.
void draw_triangles(const Rainbows3D& scene, int32_t count, uintptr_t base, bool buffers,
                    bool units, float k) {
  glEnable(GL_COLOR_MATERIAL);
  glPushMatrix();
  scene.ApplyTransformStack();
  if (scene.light_mask != 0 || scene.normals_flag != 0) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, kStride, at(base, kNormalAt));
  }
  glDrawArrays(GL_TRIANGLES, 0, count);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  end_extension_draw(buffers, units);
  glPopMatrix();
  glColor4f(k, k, k, k);
}

}  // namespace

void Rainbows3D::SetTextureOffset(float u, float v) {
  texture_offset_u = u;
  texture_offset_v = v;
}

void Rainbows3D::DrawObject(int32_t slot_number, int32_t a, int32_t b, float factor,
                            uint8_t tween) {
  ObjectSlot* slot = Slot(slot_number);
  if (slot == nullptr) return;
  if (slot->scene_textures == 0 || renderer == nullptr) {
    // The sprite slots the program bound apply.
    if (slot->meshes.used > 0) DrawMesh(slot->meshes[0], a, b, factor, tween, nullptr);
    return;
  }
  const int32_t saved_slot = renderer->bound_slot, saved_slot2 = renderer->bound_slot2,
                saved_extra = renderer->bound_extra;
  const GrowArray<int32_t>& names = slot->gl_textures;
  for (int32_t i = 0; i < slot->meshes.used; ++i) {
    MeshObjectX& mesh = slot->meshes[i];
    if (names.used > 0) {
      // A texture number outside the scene's list is no texture.
      const auto in_list = [&](int32_t n) { return n >= 0 && n < names.used ? n : -1; };
      renderer->BindSpriteTexture(in_list(mesh.texture_index_a), in_list(mesh.texture_index_b), 0,
                                  names.items);
      DrawMesh(mesh, a, b, factor, tween, &names);
    } else {
      renderer->BindSpriteTexture(-1, -1, 0, nullptr);
      DrawMesh(mesh, a, b, factor, tween, nullptr);
    }
  }
  renderer->BindSpriteTexture(saved_slot, saved_slot2, saved_extra, nullptr);
}

void Rainbows3D::DrawMesh(MeshObjectX& mesh, int32_t a, int32_t b, float factor, uint8_t tween,
                          const GrowArray<int32_t>* names) {
  if (mesh.frames.used == 0 || mesh.frames[0].packed_vertices.used == 0) return;
  const FrameChoice choice = choose_frames(a, b, factor, tween, mesh.frames.used);
  const MeshFrame& fa = mesh.frames[choice.first];
  const MeshFrame& fb = mesh.frames[choice.second];
  const float f = choice.factor;
  if (!frames_in_view(*this, fa, fb)) return;

  const float k = renderer != nullptr ? renderer->color_factor : 1.0f;
  glColor4f(k, k, k, k);
  const int32_t count = prepare_vertices(*this, mesh, fa, fb);
  if (count == 0) return;

  // The special light draws only on a GL with a second texture unit.
  const bool units = gl_has_multitexture();
  const bool light_units = special_light_on != 0 && units;
  Float3 light = {0.0f, 0.0f, 0.0f};
  const MeshVertex* source = mesh.work_vertices.items;
  if (special_light_on != 0) {
    light = special_light_in_object(*this);
    if (special_light_mode == kSpecialLightNormalsOnly) return;
  } else if (f == 0.0f && texture_offset_u == 0.0f && texture_offset_v == 0.0f) {
    // One frame as it is: drawn straight from its render array.
    source = fa.render_vertices.items;
  }
  if (source == mesh.work_vertices.items) {
    fill_work_array(*this, mesh, fa, fb, f, count, light_units, light);
  }

  const bool buffers = gl_has_vertex_buffers();
  const uintptr_t base = set_vertex_array(mesh, source, count, buffers);
  set_texture_arrays(*this, mesh, names, base, units, light_units);
  draw_triangles(*this, count, base, buffers, units, k);
}
