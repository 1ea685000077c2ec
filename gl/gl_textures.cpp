// Texture objects: handles, the context's 256 hash buckets, binding, deletion, and the images
// of glTexImage2D and of the 2D renderer's upload (see gl_textures.h, gl_texture_upload.h).
//
// Without a context, generation writes no handle and deletion does nothing.
#include "gl/gl_textures.h"

#include "gl/gl_assert.h"
#include "gl/gl_context.h"
#include "gl/gl_memory.h"
#include "gl/gl_op_builder.h"

namespace {

constexpr int64_t kTexels = int64_t{kTextureSide} * kTextureSide;

GLTextureObject*& bucket_of(GLContext* c, int32_t handle) {
  return c->texture_buckets[static_cast<uint32_t>(handle) % kTextureBuckets];
}

GLTextureObject* find_texture(GLContext* c, int32_t handle) {
  for (GLTextureObject* t = bucket_of(c, handle); t != nullptr; t = t->next) {
    if (t->handle == handle) return t;
  }
  return nullptr;
}

// Frees the level's texels; the surface forgets them when they are the texture it reads.
void release_image(GLContext* c, GLTextureImage* image) {
  if (image->pixels == nullptr) return;
  if (c->zb != nullptr && c->zb->texture == image->pixels) c->zb->texture = nullptr;
  gl_free(image->pixels);
  image->pixels = nullptr;
}

void free_texture(GLContext* c, GLTextureObject* t) {
  for (GLTextureImage& level : t->images) release_image(c, &level);
  gl_free(t);
}

void unlink_texture(GLContext* c, GLTextureObject* t) {
  if (t->prev != nullptr) {
    t->prev->next = t->next;
  } else {
    bucket_of(c, t->handle) = t->next;
  }
  if (t->next != nullptr) t->next->prev = t->prev;
}

// The resize step of a side of n texels: n x 65536 times the renderer's reciprocal of 256
// (one raw unit below 1/256), in 16.16 fixed point: n x 256 - 1.
int64_t resize_step(int32_t n) {
  return sllHigh(sllMul(sllFromInt(n * 65536), sllInverse(sllFromInt(kTextureSide))));
}

// How the pixels of a source image lie in its bytes: bytes per pixel, and the byte of each of
// red, green and blue (all three the grey of the luminance formats; alpha is not read).
struct PixelLayout {
  int32_t bytes;
  int32_t red, green, blue;
};

// The layout of an image of the format and type, or none (bytes 0): GL_RGB, GL_RGBA,
// GL_LUMINANCE and GL_LUMINANCE_ALPHA, of unsigned bytes.
PixelLayout layout_of(uint32_t format, uint32_t type) {
  if (type != GL_UNSIGNED_BYTE) return {0, 0, 0, 0};
  switch (format) {
    case GL_RGB: return {3, 0, 1, 2};
    case GL_RGBA: return {4, 0, 1, 2};
    case GL_LUMINANCE: return {1, 0, 0, 0};
    case GL_LUMINANCE_ALPHA: return {2, 0, 0, 0};
    default: return {0, 0, 0, 0};
  }
}

// The source of width x height pixels of the layout, rows without padding, sampled into
// 256 x 256 packed R, G, B bytes by nearest texel.
void resize_to_texture(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height,
                       const PixelLayout& layout) {
  const int64_t step_x = resize_step(width), step_y = resize_step(height);
  const int64_t row_bytes = int64_t{width} * layout.bytes;
  for (int64_t i = 0; i < kTextureSide; ++i) {
    const uint8_t* row = source + ((i * step_y) >> 16) * row_bytes;
    uint8_t* out = destination + i * kTextureSide * 3;
    for (int64_t j = 0; j < kTextureSide; ++j) {
      const uint8_t* pixel = row + ((j * step_x) >> 16) * layout.bytes;
      out[j * 3] = pixel[layout.red];
      out[j * 3 + 1] = pixel[layout.green];
      out[j * 3 + 2] = pixel[layout.blue];
    }
  }
}

// The texels of a new level of 256 x 256 pixels of the layout.
void convert_to_texels(uint16_t* texels, const uint8_t* pixels, const PixelLayout& layout) {
  for (int64_t k = 0; k < kTexels; ++k) {
    const uint8_t* pixel = pixels + k * layout.bytes;
    texels[k] = gl_rgb565_texel(pixel[layout.red], pixel[layout.green], pixel[layout.blue]);
  }
}

// The texels of a new level, or null when memory ran out.
uint16_t* texels_of(const uint8_t* pixels, int32_t width, int32_t height,
                    const PixelLayout& layout) {
  if (pixels == nullptr) return gl_alloc_zero<uint16_t>(kTexels);
  uint8_t* resized = nullptr;
  if (width != kTextureSide || height != kTextureSide) {
    resized = gl_alloc<uint8_t>(kTexels * 3);
    if (resized == nullptr) return nullptr;
    resize_to_texture(resized, pixels, width, height, layout);
  }
  auto* texels = gl_alloc<uint16_t>(kTexels);
  if (texels != nullptr) {
    if (resized != nullptr) {
      glConvertRGB24ToRGB565(texels, resized, kTextureSide, kTextureSide);
    } else {
      convert_to_texels(texels, pixels, layout);
    }
  }
  gl_free(resized);
  return texels;
}

}  // namespace

GLTextureObject* glAllocTexture(GLContext* c, int32_t handle) {
  auto* t = gl_alloc_zero<GLTextureObject>();
  if (t == nullptr) return nullptr;
  t->handle = handle;
  GLTextureObject*& head = bucket_of(c, handle);
  t->prev = nullptr;
  t->next = head;
  if (head != nullptr) head->prev = t;
  head = t;
  return t;
}

void glFreeTextureObjects(GLContext* c) {
  if (c->texture_buckets == nullptr) return;
  for (int32_t b = 0; b < kTextureBuckets; ++b) {
    for (GLTextureObject* t = c->texture_buckets[b]; t != nullptr;) {
      GLTextureObject* next = t->next;
      free_texture(c, t);
      t = next;
    }
    c->texture_buckets[b] = nullptr;
  }
  c->bound_texture = nullptr;
}

void glResetTextureState(GLContext* c) {
  c->bound_texture = nullptr;
  c->texture_2d_on = 0;
}

GLTextureObject* gl_bound_texture() {
  return gl_current_context != nullptr ? gl_current_context->bound_texture : nullptr;
}

void glGenTextures(GLsizei n, GLuint* textures) {
  GLContext* c = gl_current_context;
  if (c == nullptr || n <= 0) return;
  int32_t largest = 0;
  for (int32_t b = 0; b < kTextureBuckets; ++b) {
    for (GLTextureObject* t = c->texture_buckets[b]; t != nullptr; t = t->next) {
      if (t->handle > largest) largest = t->handle;
    }
  }
  for (GLsizei i = 0; i < n; ++i) {
    textures[i] = static_cast<GLuint>(largest) + 1u + static_cast<GLuint>(i);
  }
}

void glopBindTexture(GLContext* c, GLParam* p) {
  const uint32_t target = p[1].ui;
  const int32_t handle = p[2].i;
  gl_check(target == GL_TEXTURE_2D && handle >= 0, kCheckOpBindTexture);
  GLTextureObject* t = find_texture(c, handle);
  if (t == nullptr) t = glAllocTexture(c, handle);
  if (t != nullptr) c->bound_texture = t;
}

void glDeleteTextures(GLsizei n, const GLuint* textures) {
  GLContext* c = gl_current_context;
  if (c == nullptr || n <= 0) return;
  for (GLsizei i = 0; i < n; ++i) {
    const auto handle = static_cast<int32_t>(textures[i]);
    if (handle == 0) continue;
    GLTextureObject* t = find_texture(c, handle);
    if (t == nullptr) continue;
    if (t == c->bound_texture) {
      GLOpBuilder bind(kOpBindTexture);
      bind.u(GL_TEXTURE_2D).i(0);
      // Rebound at once even while a list is compiled without executing: the object goes now.
      if (!c->execute_flag) glopBindTexture(c, bind.cells());
      bind.issue();
      if (c->bound_texture == t) c->bound_texture = nullptr;
    }
    unlink_texture(c, t);
    free_texture(c, t);
  }
}

void glopTexImage2D(GLContext* c, GLParam* p) {
  GLTextureObject* t = c->bound_texture;
  const int32_t level = p[2].i, width = p[4].i, height = p[5].i;
  const PixelLayout layout = layout_of(p[7].ui, p[8].ui);
  if (t == nullptr || level < 0 || level >= kTextureLevels || layout.bytes == 0) return;
  if (width < 1 || height < 1 || width > kTextureMaxSourceSide || height > kTextureMaxSourceSide) {
    return;
  }
  uint16_t* texels = texels_of(static_cast<const uint8_t*>(p[9].p), width, height, layout);
  if (texels == nullptr) return;
  GLTextureImage& image = t->images[level];
  release_image(c, &image);
  image.pixels = texels;
  image.width = kTextureSide;
  image.height = kTextureSide;
}

bool gl_upload_bound_texture(uint32_t handle, const uint16_t* pixels, int32_t width,
                             int32_t height) {
  GLContext* c = gl_current_context;
  GLTextureObject* t = c != nullptr ? c->bound_texture : nullptr;
  if (t == nullptr || t->handle != static_cast<int32_t>(handle)) return false;
  uint16_t* texels = gl_alloc_zero<uint16_t>(kTexels);
  if (texels == nullptr) return false;
  GLTextureImage& image = t->images[0];
  release_image(c, &image);
  image.pixels = texels;
  image.width = kTextureSide;
  image.height = kTextureSide;
  for (int64_t i = 0; i < kTextureSide; ++i) {
    const int64_t row = height - (i * height) / kTextureSide - 1;
    const uint16_t* src = pixels + row * width;
    uint16_t* dst = texels + i * kTextureSide;
    for (int64_t j = 0; j < kTextureSide; ++j) dst[j] = src[(j * width) / kTextureSide];
  }
  return true;
}

void glopTexEnv(GLContext*, GLParam*) {}

void glopTexParameter(GLContext*, GLParam*) {}

void glopPixelStore(GLContext*, GLParam*) {}

void glConvertRGB24ToRGB565(uint16_t* destination, const uint8_t* source, int32_t width,
                            int32_t height) {
  if (width < 1 || height < 1) return;
  const int64_t count = static_cast<int64_t>(width) * height;
  for (int64_t i = 0; i < count; ++i) {
    const uint8_t* s = source + i * 3;
    destination[i] = gl_rgb565_texel(s[0], s[1], s[2]);
  }
}

void glConvertRGB24ToRGB32(uint32_t* destination, const uint8_t* source, int32_t width,
                           int32_t height) {
  if (width < 1 || height < 1) return;
  const int64_t count = static_cast<int64_t>(width) * height;
  for (int64_t i = 0; i < count; ++i) {
    const uint8_t* s = source + i * 3;
    destination[i] = (uint32_t{s[0]} << 16) | (uint32_t{s[1]} << 8) | s[2];
  }
}
