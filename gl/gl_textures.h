// GL texture objects: integer handles naming objects of 11 image levels, kept in the 256 hash
// buckets of the GL context, one of them bound at a time. Every image is stored as 256 x 256
// RGB565 texels, the size the textured rasteriser addresses: glTexImage2D resizes by nearest
// texel. The 2D renderer's sprite upload (gl_texture_upload.h) writes level 0 of the bound
// object directly; the textured rasteriser reads it. glGenTextures, glBindTexture,
// glDeleteTextures and glTexImage2D are declared in <GL/gl.h>.
#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "gl/gl_ops.h"
#include "gl/gl_texture_upload.h"

// Number of image levels of a texture object (0 to 10).
constexpr int32_t kTextureLevels = 11;
// Number of hash buckets; handle h lives in bucket h modulo 256.
constexpr int32_t kTextureBuckets = 256;
// Largest width or height glTexImage2D takes (the resize step is formed in 32 bits).
constexpr int32_t kTextureMaxSourceSide = 32767;

// One image level: RGB565 texels in rows of `width`, in upper memory; null without an image.
struct GLTextureImage {
  uint16_t* pixels;
  int32_t width;
  int32_t height;
};

// A texture object (one zero-filled upper-memory block).
struct GLTextureObject {
  GLTextureImage images[kTextureLevels];
  int32_t handle;
  // Links of the bucket list; new objects go to the head.
  GLTextureObject* next;
  GLTextureObject* prev;
};

// The texture object bound in the current GL context; null without a context or binding.
GLTextureObject* gl_bound_texture();

// A zero-filled object of the handle linked at the head of its bucket; null when memory ran out.
GLTextureObject* glAllocTexture(GLContext* c, int32_t handle);
// Frees every texture object of the context with its images; the buckets become empty.
void glFreeTextureObjects(GLContext* c);
// No texture bound, texturing off.
void glResetTextureState(GLContext* c);

// Op 31: stores the image of cells 4 (width), 5 (height) and 9 (pixels, rows without padding) in
// level cell 2 of the bound texture, resized to 256 x 256. Its format (cell 7) and type (cell 8)
// say how the pixels are read: GL_RGB, GL_RGBA (alpha dropped), GL_LUMINANCE or
// GL_LUMINANCE_ALPHA (grey), of GL_UNSIGNED_BYTE. Target, components and border are not looked
// at. Another format or type, sizes outside 1..32767, a level outside 0..10 or no bound texture
// leave everything as it was and read nothing; null pixels give a level of black texels; without
// memory for the new level the old one stays.
void glopTexImage2D(GLContext* c, GLParam* p);
// Op 32: binds the object of handle cell 2, creating it when absent (target GL_TEXTURE_2D and a
// handle below 2^31 are checked). Without memory for a new object the binding stays.
void glopBindTexture(GLContext* c, GLParam* p);
// Op 33: the one environment, GL_TEXTURE_ENV_MODE GL_DECAL (texel colour replaces the
// fragment's), is always in force; nothing changes.
void glopTexEnv(GLContext* c, GLParam* p);
// Op 34: textures always repeat (GL_REPEAT wrapping) and are sampled by nearest texel; nothing
// changes.
void glopTexParameter(GLContext* c, GLParam* p);
// Op 35: source images are always tightly packed bytes; nothing changes.
void glopPixelStore(GLContext* c, GLParam* p);

// The RGB565 texel of 8-bit r, g, b.
inline uint16_t gl_rgb565_texel(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

// Converts width x height packed R, G, B bytes to RGB565 words / to 0x00RRGGBB words.
void glConvertRGB24ToRGB565(uint16_t* destination, const uint8_t* source, int32_t width,
                            int32_t height);
void glConvertRGB24ToRGB32(uint32_t* destination, const uint8_t* source, int32_t width,
                           int32_t height);
// Resizes a packed R, G, B image of source_width x source_height to destination_width x
// destination_height: by nearest pixel, or by bilinear interpolation between the four pixels
// around each destination pixel's centre. Sizes outside 1..32767 do nothing.
void glResizeImageNearest(uint8_t* destination, int32_t destination_width,
                          int32_t destination_height, const uint8_t* source, int32_t source_width,
                          int32_t source_height);
void glResizeImageBilinear(uint8_t* destination, int32_t destination_width,
                           int32_t destination_height, const uint8_t* source, int32_t source_width,
                           int32_t source_height);
