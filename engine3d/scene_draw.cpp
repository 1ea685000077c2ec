// Object drawing: the frames of each mesh chosen or interpolated into its work array, the view
// cull, the textures of the bound sprite slots or of a scene file, the software special light,
// and one glDrawArrays of triangles through the transform stack.
#include <GL/gl.h>

#include <cstddef>
#include <cstring>

#include "engine3d/collision_matrix.h"
#include "engine3d/float3_maths.h"
#include "engine3d/rainbows3d.h"
#include "engine3d/scene_frames.h"
#include "engine3d/scene_maths.h"
#include "gfx2d/gl_extensions.h"
#include "gfx2d/opengl_rainbows.h"

namespace {

// The record as the GL arrays read it: one record a vertex, fields at fixed byte offsets.
constexpr GLsizei kStride = sizeof(MeshVertex);
constexpr uintptr_t kNormalAt = offsetof(MeshVertex, normal);
constexpr uintptr_t kTexCoordAt = offsetof(MeshVertex, u);
constexpr uintptr_t kLightTermAt = offsetof(MeshVertex, light_term);
constexpr uintptr_t kBitangentAt = offsetof(MeshVertex, bitangent);
constexpr uintptr_t kColourAt = offsetof(MeshVertex, red);
static_assert(kStride == 88 && kNormalAt == 12 && kTexCoordAt == 24 && kLightTermAt == 32 &&
                  kBitangentAt == 56 && kColourAt == 76,
              "the GL arrays address the record's fields at these offsets");

// An array pointer: base (an address, or 0 in a bound vertex buffer) plus a field's offset.
const GLvoid* at(uintptr_t base, uintptr_t offset) {
  return reinterpret_cast<const GLvoid*>(base + offset);
}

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

// Selects the texture unit for texture calls and for the texture-coordinate array.
void select_unit(GLenum unit) {
  gl_ext_multitexture.active_texture(unit);
  gl_ext_multitexture.client_active_texture(unit);
}

void texture_coords_at(uintptr_t base, uintptr_t offset) {
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, kStride, at(base, offset));
}

// Hands count records at data to the vertex buffer named by *name (made on first use): filled
// once for static data, refilled on every draw for changing data. Returns the buffer's base.
uintptr_t fill_vertex_buffer(GLuint* name, const MeshVertex* data, int32_t count, bool once) {
  const GlExtMultitexture& e = gl_ext_multitexture;
  const ptrdiff_t bytes = static_cast<ptrdiff_t>(count) * kStride;
  if (*name == 0) {
    e.gen_buffers(1, name);
    e.bind_buffer(kGlArrayBuffer, *name);
    e.buffer_data(kGlArrayBuffer, bytes, data, once ? kGlStaticDraw : kGlStreamDraw);
    return 0;
  }
  e.bind_buffer(kGlArrayBuffer, *name);
  if (once) return 0;
  if (e.map_buffer != nullptr && e.unmap_buffer != nullptr) {
    if (void* mapped = e.map_buffer(kGlArrayBuffer, kGlWriteOnly)) {
      std::memcpy(mapped, data, static_cast<size_t>(bytes));
      e.unmap_buffer(kGlArrayBuffer);
      return 0;
    }
  }
  e.delete_buffers(1, name);
  e.gen_buffers(1, name);
  e.bind_buffer(kGlArrayBuffer, *name);
  e.buffer_data(kGlArrayBuffer, bytes, data, kGlStreamDraw);
  return 0;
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

  // The cull: the sphere holding both frames, through the modelview and the transform stack.
  float object_to_eye[16];
  matrix_identity(object_to_eye);
  glGetFloatv(GL_MODELVIEW_MATRIX, object_to_eye);
  MultiplyByTransformStack(object_to_eye);
  const Sphere bounds = enclose_spheres(Sphere{fa.centre, fa.radius}, Sphere{fb.centre, fb.radius});
  if (!sphere_in_view(view_cull, transform_sphere(object_to_eye, bounds))) return;

  const float k = renderer != nullptr ? renderer->color_factor : 1.0f;
  glColor4f(k, k, k, k);
  if (special_light_on != 0) {
    if (special_light_mode == 1) {
      mesh.BuildNormals(1, smoothing_mode == 2 ? 1 : 0, 1);
    } else {
      mesh.BuildNormals(1, 0, 0);
    }
  }
  if (mesh.work_vertices.used == 0) mesh.BuildArrays();
  // Frames of different lengths draw as many vertices as the shortest holds.
  const int32_t count =
      smallest(mesh.work_vertices.used, fa.render_vertices.used, fb.render_vertices.used);
  if (count == 0) return;

  const bool extension = gl_has_multitexture();
  Float3 light = {0.0f, 0.0f, 0.0f};
  const MeshVertex* source = mesh.work_vertices.items;
  if (special_light_on != 0) {
    float m[16];
    matrix_identity(m);
    glPushMatrix();
    glLoadIdentity();
    ApplyTransformStack();
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glPopMatrix();
    light = object_space_point(m, special_light_position);
    if (special_light_mode == 3) return;
  } else if (f == 0.0f && texture_offset_u == 0.0f && texture_offset_v == 0.0f) {
    source = fa.render_vertices.items;
  }

  if (source == mesh.work_vertices.items) {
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
      if (special_light_on != 0 && extension) {
        const Float3 l = normalise_checked(f3_sub(light, w.position));
        if (special_light_mode == 1) {
          w.light_term[0] = 0.5f * f3_dot(w.tangent, l) + 0.5f;
          w.light_term[1] = 0.5f * f3_dot(w.bitangent, l) + 0.5f;
          w.light_term[2] = 0.5f * f3_dot(w.normal, l) + 0.5f;
        } else {
          const Float3 e = normalise_checked(f3_sub(w.position, w.normal));
          float ramp = f3_dot(e, l);
          ramp = ramp < 0.05f ? 0.05f : ramp > 0.95f ? 0.95f : ramp;
          w.bitangent.x = ramp;
          w.bitangent.y = (static_cast<float>(w.colour_index) + 0.5f) * mesh.colour_index_scale;
        }
      }
      w.u += texture_offset_u;
      w.v += texture_offset_v;
    }
  }

  uintptr_t base = reinterpret_cast<uintptr_t>(source);
  const bool buffers = gl_has_vertex_buffers();
  if (buffers) {
    const bool static_frame = source == mesh.frames[0].render_vertices.items;
    base = fill_vertex_buffer(static_frame ? &mesh.gl_buffer_0 : &mesh.gl_buffer_1, source,
                              count, static_frame);
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, kStride, at(base, 0));

  const int32_t bound = renderer != nullptr ? renderer->bound_slot : -1;
  const int32_t bound2 = renderer != nullptr ? renderer->bound_slot2 : -1;
  // A slot's GL name: from the table when one is given, else the sprite slot's own.
  const auto name_of = [&](int32_t s) -> GLuint {
    if (s < 0) return 0;
    if (names != nullptr) return s < names->used ? static_cast<GLuint>(names->items[s]) : 0;
    if (s >= kSpriteSlots) return 0;
    const SpriteTextureNames& n = renderer->texture_names[s];
    return static_cast<GLuint>(renderer->bound_extra == 0 ? n.first : n.second);
  };
  if (special_light_on != 0 && extension) {
    if (special_light_mode == 1) {
      select_unit(kGlTexture1);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
      texture_coords_at(base, kTexCoordAt);
      select_unit(kGlTexture0);
      glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<float>(kGlCombine));
      glTexEnvf(GL_TEXTURE_ENV, kGlCombineRgb, static_cast<float>(kGlDot3Rgb));
      glTexEnvf(GL_TEXTURE_ENV, kGlSource0Rgb, static_cast<float>(kGlPrimaryColor));
      glTexEnvf(GL_TEXTURE_ENV, kGlOperand0Rgb, static_cast<float>(GL_SRC_COLOR));
      glTexEnvf(GL_TEXTURE_ENV, kGlSource1Rgb, static_cast<float>(GL_TEXTURE));
      glTexEnvf(GL_TEXTURE_ENV, kGlOperand1Rgb, static_cast<float>(GL_SRC_COLOR));
      texture_coords_at(base, kTexCoordAt);
      glEnableClientState(GL_COLOR_ARRAY);
      glColorPointer(3, GL_FLOAT, kStride, at(base, kLightTermAt));
    } else {
      select_unit(kGlTexture1);
      glBindTexture(GL_TEXTURE_2D, mesh.second_texture);
      glEnable(GL_TEXTURE_2D);
      texture_coords_at(base, kBitangentAt);
      select_unit(kGlTexture0);
      if (bound >= 0) {
        glBindTexture(GL_TEXTURE_2D, name_of(bound));
        texture_coords_at(base, kTexCoordAt);
      }
    }
  } else {
    if (bound >= 0) {
      if (extension && bound2 >= 0) {
        select_unit(kGlTexture1);
        glBindTexture(GL_TEXTURE_2D, name_of(bound2));
        texture_coords_at(base, kTexCoordAt);
        select_unit(kGlTexture0);
      }
      glBindTexture(GL_TEXTURE_2D, name_of(bound));
      texture_coords_at(base, kTexCoordAt);
    }
    if (mesh.has_colours != 0) {
      glEnableClientState(GL_COLOR_ARRAY);
      glColorPointer(3, GL_FLOAT, kStride, at(base, kColourAt));
    }
  }

  glEnable(GL_COLOR_MATERIAL);
  glPushMatrix();
  ApplyTransformStack();
  if (light_mask != 0 || normals_flag != 0) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, kStride, at(base, kNormalAt));
  }
  glDrawArrays(GL_TRIANGLES, 0, count);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  if (buffers) gl_ext_multitexture.bind_buffer(kGlArrayBuffer, 0);
  if (extension) {
    gl_ext_multitexture.active_texture(kGlTexture1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl_ext_multitexture.active_texture(kGlTexture0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  }
  glPopMatrix();
  glColor4f(k, k, k, k);
}
