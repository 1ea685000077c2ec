// SpriteSurface and the GL texture store: the upload gives a newly bound texture object the
// surface as its level 0 (gl_texture_upload.h: 256 x 256 texels resampled by nearest pixel and
// flipped vertically, key pixels copied as they are).
#include <GL/gl.h>

#include "gfx2d/sprite_surface.h"
#include "gl/gl_texture_upload.h"

void SpriteSurface::FreeTexture() {
  if (texture != 0) {
    const unsigned int name = texture;
    glDeleteTextures(1, &name);
  }
  texture = 0;
}

uint32_t SpriteSurface::UploadTexture() {
  FreeTexture();
  if (width == 0 || height == 0 || pixels == nullptr) return 0;
  unsigned int name = 0;
  glGenTextures(1, &name);
  if (name == 0) return 0;
  glBindTexture(GL_TEXTURE_2D, name);
  if (!gl_upload_bound_texture(name, pixels, width, height)) {
    // No object to write into (no GL context, or upper memory full): no texture.
    glDeleteTextures(1, &name);
    return 0;
  }
  texture = name;
  return texture;
}
