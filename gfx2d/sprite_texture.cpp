// SpriteSurface and the GL texture store: the upload writes level 0 of a newly bound texture
// object directly, 256 x 256 texels resampled by nearest pixel and flipped vertically (GL rows
// run bottom-up). Key pixels are copied as they are.
#include "gfx2d/sprite_surface.h"
#include "gl/gl_textures.h"
#include "upper/upper_memory.h"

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
  GLTextureObject* object = gl_bound_texture();
  auto* texels = static_cast<uint16_t*>(
      object != nullptr && object->handle == static_cast<int32_t>(name)
          ? glMemAllocZero(GL_TEXTURE_SIDE * GL_TEXTURE_SIDE * 2)
          : nullptr);
  if (texels == nullptr) {
    // No object to write into (no GL context, or upper memory full): no texture.
    glDeleteTextures(1, &name);
    return 0;
  }
  if (object->images[0].pixels != nullptr) glMemFree(object->images[0].pixels);
  object->images[0].pixels = texels;
  object->images[0].width = GL_TEXTURE_SIDE;
  object->images[0].height = GL_TEXTURE_SIDE;
  for (int64_t i = 0; i < GL_TEXTURE_SIDE; ++i) {
    const int64_t row = height - (i * height) / GL_TEXTURE_SIDE - 1;
    const uint16_t* src = pixels + row * width;
    uint16_t* dst = texels + i * GL_TEXTURE_SIDE;
    for (int64_t j = 0; j < GL_TEXTURE_SIDE; ++j) dst[j] = src[(j * width) / GL_TEXTURE_SIDE];
  }
  texture = name;
  return texture;
}
