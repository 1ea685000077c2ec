// What the 2D renderer needs of the GL's textures beyond <GL/gl.h>: the side of every stored
// texture image and the upload of an RGB565 picture into the bound texture object, which takes
// the picture as it is instead of the packed 8-bit R, G, B rows of glTexImage2D.
#pragma once

#include <cstdint>

// Side of every stored texture image, in texels (GL_MAX_TEXTURE_SIZE reports it).
constexpr int32_t kTextureSide = 256;

// Replaces level 0 of the texture object bound in the current context, when that object is the
// one of handle, with the width x height RGB565 picture at pixels (rows top-down, width pixels
// apart; width and height at least 1) sampled by nearest pixel into kTextureSide x
// kTextureSide texels and flipped vertically (GL rows run bottom-up). Key pixels are copied
// as they are. It acts at once, also while a display list is compiled. False, with nothing
// changed, without a context, when another object (or none) is bound, or when upper memory has
// no room for the texels.
bool gl_upload_bound_texture(uint32_t handle, const uint16_t* pixels, int32_t width,
                             int32_t height);
