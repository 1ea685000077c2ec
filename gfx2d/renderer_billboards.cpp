// The 2D renderer's sprites and text in the 3D scene, through the GL renderer: billboards (a
// sprite as a quad facing the camera) and 3D text (glyph quads cut from a font image loaded as
// a sprite, or 2D text at a projected point). Both read the GL's current matrices; a point
// behind the camera (w <= 0 after projection) draws nothing.
#include <GL/gl.h>

#include <cstring>

#include "gfx2d/opengl_rainbows.h"
#include "runtime/core/number.h"

namespace {

// The sprite slot that holds font n's image for 3D text.
constexpr int32_t kFontSpriteBase = 65520;

struct Vec3 {
  float x, y, z;
};

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }

// The camera's right and up directions in model space: the first two rows of the modelview
// matrix (column order).
Vec3 right_of(const float* m) { return {m[0], m[4], m[8]}; }
Vec3 up_of(const float* m) { return {m[1], m[5], m[9]}; }

// The column-order matrix times (x, y, z, w).
void transform(const float* m, const float in[4], float out[4]) {
  for (int i = 0; i < 4; ++i) {
    out[i] = m[i] * in[0] + m[4 + i] * in[1] + m[8 + i] * in[2] + m[12 + i] * in[3];
  }
}

// Reads the modelview matrix into m and takes P through it and the projection into clip
// coordinates; true when P lies in front of the camera (w > 0).
bool in_front(Vec3 p, float m[16], float clip[4]) {
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  float projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  const float point[4] = {p.x, p.y, p.z, 1.0f};
  float eye[4];
  transform(m, point, eye);
  transform(projection, eye, clip);
  return clip[3] > 0.0f;
}

void vertex(float s, float t, Vec3 p) {
  glTexCoord2f(s, t);
  const float v[3] = {p.x, p.y, p.z};
  glVertex3fv(v);
}

// DrawText3D with lighting off.
void draw_text_3d(OpenGLRainbows& r, int32_t n, const char* text, float x, float y, float z,
                  float size) {
  const Vec3 p = {x, y, z};
  float m[16], clip[4];
  if (!in_front(p, m, clip)) return;
  const int32_t s = kFontSpriteBase + n;
  const float length = static_cast<float>(std::strlen(text));

  if (size == 0.0f) {
    // 2D text with the font, centred on the projected point.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const float vx = static_cast<float>(viewport[0]);
    const float vy = static_cast<float>(viewport[1]);
    const float vw = static_cast<float>(viewport[2]);
    const float vh = static_cast<float>(viewport[3]);
    const float nx = clip[0] / clip[3];
    const float ny = clip[1] / clip[3];
    const float sx = vx + (nx + 1.0f) * vw * 0.5f;
    const float sy = vh - (vy + (ny + 1.0f) * vh * 0.5f);
    const float w16 = static_cast<float>(r.sprite_widths[s] >> 4);
    const float h8 = static_cast<float>(r.sprite_heights[s] >> 3);
    r.fonts[n].Print(text, to_int32(sx - length * w16 * 0.5f - vx), to_int32(sy - h8 + vy));
    return;
  }

  // Glyph quads cut from the font image in slot s: 16 columns of 8 or 16 rows.
  if (r.sprites[s].pixels == nullptr || r.image_widths[s] <= 0 || r.image_heights[s] <= 0) return;
  const int32_t w = r.sprite_widths[s];
  const int32_t h = r.sprite_heights[s];
  const float du = static_cast<float>(w) / static_cast<float>(r.image_widths[s]) * (1.0f / 16.0f);
  const bool tall = w < h;
  const int32_t glyphs = tall ? 256 : 128;
  const int32_t rows = tall ? 16 : 8;
  const float dv = static_cast<float>(h) / static_cast<float>(r.image_heights[s]) *
                   (tall ? 1.0f / 16.0f : 1.0f / 8.0f);
  const float k = size * static_cast<float>(w >> 4);
  const Vec3 right = right_of(m) * k;
  const Vec3 up = up_of(m) * k;
  Vec3 a = p - right * (length / 2.0f);
  Vec3 b = a + right;
  Vec3 c = b + up;
  Vec3 d = c - right;

  const int32_t saved_slot = r.bound_slot;
  const int32_t saved_slot2 = r.bound_slot2;
  const int32_t saved_extra = r.bound_extra;
  r.BindSpriteTexture(s, -1, 0, nullptr);
  glBegin(GL_QUADS);
  for (const unsigned char* q = reinterpret_cast<const unsigned char*>(text); *q != 0; ++q) {
    const int32_t g = *q % glyphs;
    const float gu = du * static_cast<float>(g & 15);
    // The texture is stored upside down: glyph row 0 is at the top.
    const float gv = dv * static_cast<float>(rows - 1 - (g >> 4));
    vertex(gu, gv, a);
    vertex(gu + du, gv, b);
    vertex(gu + du, gv + dv, c);
    vertex(gu, gv + dv, d);
    a = a + right;
    b = b + right;
    c = c + right;
    d = d + right;
  }
  glEnd();
  r.BindSpriteTexture(saved_slot, saved_slot2, saved_extra, nullptr);
}

}  // namespace

void OpenGLRainbows::DrawSpriteBillboard(int32_t slot, float x, float y, float z, float size) {
  if (slot < 0 || slot >= kSpriteSlots || sprites[slot].pixels == nullptr) return;
  if (image_widths[slot] <= 0 || image_heights[slot] <= 0) return;
  const Vec3 p = {x, y, z};
  float m[16], clip[4];
  if (!in_front(p, m, clip)) return;

  const int32_t w = sprite_widths[slot];
  const int32_t h = sprite_heights[slot];
  const float a = static_cast<float>(w >> 2) * size;
  const float b = size * static_cast<float>(h >> 1);
  const Vec3 right = right_of(m);
  const Vec3 up = up_of(m);
  const Vec3 c0 = p - right * a;
  const Vec3 c1 = p + right * a;
  const Vec3 c2 = c1 + up * b;
  const Vec3 c3 = c0 + up * b;
  const float tu = static_cast<float>(w) / static_cast<float>(image_widths[slot]);
  const float tv = static_cast<float>(h) / static_cast<float>(image_heights[slot]);

  const int32_t saved_slot = bound_slot;
  const int32_t saved_slot2 = bound_slot2;
  const int32_t saved_extra = bound_extra;
  BindSpriteTexture(slot, -1, 0, nullptr);
  glBegin(GL_TRIANGLE_FAN);
  vertex(0.0f, 0.0f, c0);
  vertex(tu, 0.0f, c1);
  vertex(tu, tv, c2);
  vertex(0.0f, tv, c3);
  glEnd();
  BindSpriteTexture(saved_slot, saved_slot2, saved_extra, nullptr);
}

void OpenGLRainbows::DrawText3D(int32_t n, const char* text, float x, float y, float z,
                                float size) {
  if (n < 0 || n >= kFontSlots) return;
  const bool lit = glIsEnabled(GL_LIGHTING) != 0;
  if (lit) glDisable(GL_LIGHTING);
  draw_text_3d(*this, n, text != nullptr ? text : "", x, y, z, size);
  if (lit) glEnable(GL_LIGHTING);
}
