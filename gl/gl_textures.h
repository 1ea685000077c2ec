// GL texture objects: integer handles naming objects of 11 image levels, kept in 256 hash
// buckets of the GL context, one of them bound at a time. The 2D renderer's sprite upload
// writes level 0 of the bound object directly; the textured rasteriser reads it.
#pragma once

#include <cstdint>

#ifndef GL_TEXTURE_2D
#define GL_TEXTURE_2D 0x0DE1
#endif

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

// Writes n consecutive handles from one above the largest handle present; nothing is created.
void glGenTextures(int n, unsigned int* textures);
// Makes the object of the handle current, creating it when absent.
void glBindTexture(int target, unsigned int texture);
// Deletes the objects of the nonzero handles present (their images freed); deleting the bound
// object binds object 0 first.
void glDeleteTextures(int n, const unsigned int* textures);

// The texture object bound in the current GL context; null without a context or binding.
GLTextureObject* gl_bound_texture();

// Texture state of a new context: empty buckets, object 0 created and not bound. Called when
// the display's GL context is created.
void gl_texture_store_open();
// Forgets the texture state of a context being deleted (its memory goes with upper memory).
void gl_texture_store_close();
