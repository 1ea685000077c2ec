// The 2D renderer's GL bridge: binding a sprite slot's GL texture for GL drawing (uploaded on
// first use), and the extension tables.
#include "gfx2d/gl_extensions.h"
#include "gfx2d/opengl_rainbows.h"

GlExtMultitexture gl_ext_multitexture = {};
GlExtFragmentProgram gl_ext_fragment_program = {};

namespace {

// The name a bind uses for a slot: the table's entry when a table is given, else the slot's
// first name; 0 for a slot outside the sprite bank.
GLuint bind_name(const OpenGLRainbows& r, int32_t slot, const int32_t* names) {
  if (names != nullptr) return static_cast<GLuint>(names[slot]);
  if (slot >= kSpriteSlots) return 0;
  return static_cast<GLuint>(r.texture_names[slot].first);
}

}  // namespace

void OpenGLRainbows::BindSpriteTexture(int32_t slot, int32_t slot2, int32_t unused,
                                       const int32_t* names) {
  static_cast<void>(unused);
  bound_slot = slot;
  bound_slot2 = slot2;
  bound_extra = 0;
  if (slot >= 0 && slot < kSpriteSlots && sprites[slot].pixels != nullptr &&
      texture_names[slot].first == 0) {
    texture_names[slot].first = static_cast<int32_t>(sprites[slot].UploadTexture());
  }

  if (gl_has_multitexture()) {
    gl_ext_multitexture.active_texture(kGlTexture1);
    if (slot < 0 || slot2 < 0) {
      glDisable(GL_TEXTURE_2D);
    } else {
      glBindTexture(GL_TEXTURE_2D, bind_name(*this, slot2, names));
      glEnable(GL_TEXTURE_2D);
    }
    gl_ext_multitexture.active_texture(kGlTexture0);
  }
  // A negative slot looks up no name.
  if (slot < 0) {
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_COLOR_MATERIAL);
    return;
  }
  glBindTexture(GL_TEXTURE_2D, bind_name(*this, slot, names));
  glEnable(GL_TEXTURE_2D);
}
