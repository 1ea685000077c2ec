// GL texture objects: integer handles naming objects of 11 image levels, kept in the 256 hash
// buckets of the GL context, one of them bound at a time. The 2D renderer's sprite upload
// writes level 0 of the bound object directly; the textured rasteriser reads it.
// glGenTextures, glBindTexture and glDeleteTextures are declared in <GL/gl.h>.
#pragma once

#include <GL/gl.h>

#include <cstdint>

struct GLContext;

// Number of image levels of a texture object (0 to 10).
constexpr int32_t GL_TEXTURE_LEVELS = 11;
// Number of hash buckets; handle h lives in bucket h modulo 256.
constexpr int32_t GL_TEXTURE_BUCKETS = 256;

// One image level: RGB565 texels in rows of `width`, in upper memory; null without an image.
struct GLTextureImage {
  uint16_t* pixels;
  int32_t width;
  int32_t height;
};

// A texture object (one zero-filled upper-memory block).
struct GLTextureObject {
  GLTextureImage images[GL_TEXTURE_LEVELS];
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
