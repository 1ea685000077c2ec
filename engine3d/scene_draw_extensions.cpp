// Object drawing's paths for GL extensions: the special light's terms and texture units (bump
// lighting by a dot-3 texture combine, the light ramp by a second texture), a second bound
// texture on unit 1, and vertex-buffer objects. They draw only through the entry points of
// gfx2d's extension tables; the engine's own GL announces none, so there scene_draw.cpp never
// calls them.
#include <cstring>

#include "engine3d/float3_maths.h"
#include "engine3d/rainbows3d.h"
#include "engine3d/scene_draw_internal.h"
#include "engine3d/scene_maths.h"
#include "gfx2d/gl_extensions.h"

namespace {

// Selects the texture unit for texture calls and for the texture-coordinate array.
void select_unit(GLenum unit) {
  // Both calls are needed: glBindTexture and glTexEnv act on the active unit, while
  // texture-coordinate array pointers follow the client active unit.
  gl_ext_multitexture.active_texture(unit);
  gl_ext_multitexture.client_active_texture(unit);
}

}  // namespace

// l points from the vertex to the light. In bump mode each dot product is mapped from [-1, 1] to
// [0, 1] for the dot-3 combine: facing the light gives 1, side-on gives 0.5. Otherwise the ramp,
// held to [0.05, 0.95], and the colour index's row become unit 1's texture coordinates; index 2
// with scale 0.25 gives 0.625, the middle of the third band.
void write_special_light_terms(MeshVertex& w, Float3 light, uint8_t mode,
                               float colour_index_scale) {
  const Float3 l = normalise_checked(f3_sub(light, w.position));
  if (mode == kSpecialLightBump) {
    w.light_term[0] = 0.5f * f3_dot(w.tangent, l) + 0.5f;
    w.light_term[1] = 0.5f * f3_dot(w.bitangent, l) + 0.5f;
    w.light_term[2] = 0.5f * f3_dot(w.normal, l) + 0.5f;
  } else {
    const Float3 e = normalise_checked(f3_sub(w.position, w.normal));
    float ramp = f3_dot(e, l);
    ramp = ramp < 0.05f ? 0.05f : ramp > 0.95f ? 0.95f : ramp;
    w.bitangent.x = ramp;
    w.bitangent.y = (static_cast<float>(w.colour_index) + 0.5f) * colour_index_scale;
  }
}

// Returns 0 on every path, because with a buffer bound the array pointers are byte offsets into
// it. A new name gets the data once, and a buffer filled once is only bound again, keeping its
// first contents. Any other buffer is mapped and copied into; when mapping is missing or fails, it
// is deleted and made anew. The buffer stays bound until end_extension_draw.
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

void bind_special_light_units(uint8_t mode, uintptr_t base, GLuint second_texture, bool bound,
                              GLuint bound_name) {
  // Bump: unit 0 combines by dot-3 the light-term colour array with its texture, and unit 1 then
  // modulates that result.
  if (mode == kSpecialLightBump) {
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
    // Ramp: unit 1 takes second_texture, with coordinates read from the bitangent field that
    // write_special_light_terms fills.
    select_unit(kGlTexture1);
    glBindTexture(GL_TEXTURE_2D, second_texture);
    glEnable(GL_TEXTURE_2D);
    texture_coords_at(base, kBitangentAt);
    select_unit(kGlTexture0);
    if (bound) {
      glBindTexture(GL_TEXTURE_2D, bound_name);
      texture_coords_at(base, kTexCoordAt);
    }
  }
}

// Ends with unit 0 selected, so the glBindTexture that set_texture_arrays makes next lands on unit
// 0.
void bind_second_unit(GLuint name, uintptr_t base) {
  select_unit(kGlTexture1);
  glBindTexture(GL_TEXTURE_2D, name);
  texture_coords_at(base, kTexCoordAt);
  select_unit(kGlTexture0);
}

void end_extension_draw(bool buffers, bool units) {
  // Unbinding lets later vertex pointers be client addresses again; both units go back to
  // modulate, clearing the dot-3 combine, with unit 0 left active.
  if (buffers) gl_ext_multitexture.bind_buffer(kGlArrayBuffer, 0);
  if (units) {
    gl_ext_multitexture.active_texture(kGlTexture1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl_ext_multitexture.active_texture(kGlTexture0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  }
}
