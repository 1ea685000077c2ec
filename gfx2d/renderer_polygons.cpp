// The 2D renderer's polygon lists: vertices collected in the global polygon list and drawn
// through the GL renderer as one smooth-shaded triangle fan, optionally textured by a sprite
// slot. Positions are pixels of the GL viewport, y counted down from its top edge.
#include <GL/gl.h>

#include "gfx2d/opengl_rainbows.h"
#include "gfx2d/polygon_list.h"

namespace {

// The script colour whose vertices get alpha 0 (black-purple, the sprites' transparent colour).
constexpr uint32_t kTransparentColour = 0x8000FF;
// Storage a begin keeps at least, in vertices.
constexpr int32_t kMinimumVertices = 8;

// Puts the projection of 2D pixel positions in place: x to the right and the stored (negated)
// y upwards over the viewport's width and height, on an identity modelview. Both matrices are
// pushed; restore_matrices pops them.
void push_pixel_matrices() {
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, viewport[2], -viewport[3], 0.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void restore_matrices() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

}  // namespace

void OpenGLRainbows::BeginPolygonList(int32_t slot) {
  polygon_texture = slot;
  if (!polygon_list_ready()) return;
  if (polygon_list.capacity <= kMinimumVertices) polygon_list.Reallocate(kMinimumVertices);
  polygon_list.Clear();
}

void OpenGLRainbows::AddPolygonVertex(float x, float y, float u, float v, uint32_t color) {
  if (!polygon_list_ready()) return;
  PolygonVertex p;
  p.x = x;
  p.y = -y;
  // Texture positions in the slot's pixels, v counted from the top; without a texture (or for
  // a slot without an image) they stay 0.
  const int32_t t = polygon_texture;
  if (t >= 0 && t < kSpriteSlots && image_widths[t] > 0 && image_heights[t] > 0) {
    p.u = u / static_cast<float>(image_widths[t]);
    p.v = (static_cast<float>(sprite_heights[t]) - v) / static_cast<float>(image_heights[t]);
  }
  p.red = static_cast<float>(color & 0xFFu) / 255.0f * color_factor;
  p.green = static_cast<float>((color >> 8) & 0xFFu) / 255.0f * color_factor;
  p.blue = static_cast<float>((color >> 16) & 0xFFu) / 255.0f * color_factor;
  p.alpha = color == kTransparentColour ? 0.0f : 1.0f;
  polygon_list.Append(p);
}

void OpenGLRainbows::DrawPolygonList() {
  if (!polygon_list_ready()) return;
  const int32_t saved_slot = bound_slot;
  const int32_t saved_slot2 = bound_slot2;
  const int32_t saved_extra = bound_extra;
  BindSpriteTexture(polygon_texture, -1, 0, nullptr);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_DITHER);
  glShadeModel(GL_SMOOTH);
  push_pixel_matrices();

  constexpr GLsizei kStride = sizeof(PolygonVertex);
  static_assert(kStride == 32, "eight floats per vertex");
  const PolygonVertex* first = polygon_list.items;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, kStride, first != nullptr ? &first->x : nullptr);
  if (polygon_texture >= 0) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, kStride, first != nullptr ? &first->u : nullptr);
  }
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(4, GL_FLOAT, kStride, first != nullptr ? &first->red : nullptr);
  glDrawArrays(GL_TRIANGLE_FAN, 0, polygon_list.used);

  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glShadeModel(GL_FLAT);
  glDisable(GL_TEXTURE_2D);
  glColor4f(color_factor, color_factor, color_factor, color_factor);
  glDisable(GL_DITHER);
  restore_matrices();
  BindSpriteTexture(saved_slot, saved_slot2, saved_extra, nullptr);
}
