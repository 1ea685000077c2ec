// Debug drawing of the 3D scene in immediate mode: coordinate axes, lines, points, wire boxes
// and wire spheres. Each leaves the modelview matrix as it found it.
#include <GL/gl.h>

#include "engine3d/float3_maths.h"
#include "engine3d/rainbows3d.h"
#include "engine3d/scene_maths.h"
#include "gfx2d/opengl_rainbows.h"

namespace {

// Length of the axes.
constexpr float kAxisLength = 20.0f;

// The three arrowed axes, eight points each, in red, green and blue.
constexpr float kAxisColours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
// clang-format off
constexpr float kAxisPoints[3][8][3] = {
    {{0, 0, 0}, {1, 0, 0}, {0.75f, 0.25f, 0}, {0.75f, -0.25f, 0},
     {1, 0, 0}, {0.75f, 0, 0.25f}, {0.75f, 0, -0.25f}, {1, 0, 0}},
    {{0, 0, 0}, {0, 1, 0}, {0, 0.75f, 0.25f}, {0, 0.75f, -0.25f},
     {0, 1, 0}, {0.25f, 0.75f, 0}, {-0.25f, 0.75f, 0}, {0, 1, 0}},
    {{0, 0, 0}, {0, 0, 1}, {0.25f, 0, 0.75f}, {-0.25f, 0, 0.75f},
     {0, 0, 1}, {0, 0.25f, 0.75f}, {0, -0.25f, 0.75f}, {0, 0, 1}},
};
// clang-format on

// The regular icosahedron of unit vertices the debug sphere starts from, and its faces.
constexpr uint32_t kIcosaXBits = 0x3F069650u;  // 0.525731
constexpr uint32_t kIcosaZBits = 0x3F59C440u;  // 0.850651
// Each row names three of the twelve vertices that icosahedron writes, in that order, so the 20
// rows cover its surface; DrawDebugSphere hands each row's vertices to draw_sphere_subdivided.
constexpr int kIcosaFaces[20][3] = {{0, 4, 1},  {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},
                                    {8, 10, 1}, {8, 3, 10}, {5, 3, 8},  {5, 2, 3},  {2, 7, 3},
                                    {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6}, {0, 1, 6},
                                    {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11}};

void icosahedron(Float3 out[12]) {
  const float x = float_from_bits(kIcosaXBits), z = float_from_bits(kIcosaZBits);
  const Float3 v[12] = {{-x, 0, z}, {x, 0, z},   {-x, 0, -z}, {x, 0, -z}, {0, z, x},  {0, z, -x},
                        {0, -z, x}, {0, -z, -x}, {z, x, 0},   {-z, x, 0}, {z, -x, 0}, {-z, -x, 0}};
  for (int i = 0; i < 12; ++i) out[i] = v[i];
}

// The GL colour of 0xBBGGRR.
void colour3(uint32_t colour) {
  const Float3 c = colour_components(colour);
  glColor3f(c.x, c.y, c.z);
}

void vertex(Float3 p) { glVertex3f(p.x, p.y, p.z); }

}  // namespace

// Each level replaces the triangle by four: the three corner triangles and the middle one, built
// on p12, p23 and p31 (each pair of corners summed, then passed through normalise_checked). Depth
// d therefore draws 4^d loops per starting triangle. The p arguments are directions about c,
// scaled by r and offset by c only at depth 0, where each loop gets its own glBegin and glEnd.
void draw_sphere_subdivided(Float3 c, float r, Float3 p1, Float3 p2, Float3 p3, int32_t depth) {
  if (depth <= 0) {
    glBegin(GL_LINE_LOOP);
    vertex(f3_add(c, f3_scaled(p1, r)));
    vertex(f3_add(c, f3_scaled(p2, r)));
    vertex(f3_add(c, f3_scaled(p3, r)));
    glEnd();
    return;
  }
  const Float3 p12 = normalise_checked(f3_add(p1, p2));
  const Float3 p23 = normalise_checked(f3_add(p2, p3));
  const Float3 p31 = normalise_checked(f3_add(p3, p1));
  draw_sphere_subdivided(c, r, p1, p12, p31, depth - 1);
  draw_sphere_subdivided(c, r, p2, p23, p12, depth - 1);
  draw_sphere_subdivided(c, r, p3, p31, p23, depth - 1);
  draw_sphere_subdivided(c, r, p12, p23, p31, depth - 1);
}

// The view matrix replaces the current modelview, so the axes ignore any object transform. After
// the translate and the scale of 20, the x tip lands at (x + 20, y, z) and its barbs 15 along and
// 5 aside. Each strip runs origin, tip, two barbs, tip, two barbs, tip: a shaft and two crossed
// arrowheads.
void Rainbows3D::DrawAxes(float x, float y, float z) {
  glPushMatrix();
  glLoadMatrixf(view_matrix);
  glTranslatef(x, y, z);
  glScalef(kAxisLength, kAxisLength, kAxisLength);
  for (int axis = 0; axis < 3; ++axis) {
    glColor3f(kAxisColours[axis][0], kAxisColours[axis][1], kAxisColours[axis][2]);
    glBegin(GL_LINE_STRIP);
    for (const float* p : kAxisPoints[axis]) glVertex3f(p[0], p[1], p[2]);
    glEnd();
  }
  glPopMatrix();
}

void Rainbows3D::DrawLine(Float3 from, Float3 to, uint32_t colour, float width) {
  glPushMatrix();
  glEnable(GL_COLOR_MATERIAL);
  colour3(colour);
  glEnable(GL_LINE_SMOOTH);
  // Lines are drawn untextured while a sprite texture is bound for 3D drawing.
  const bool textured = renderer != nullptr && renderer->bound_slot >= 0;
  if (textured) glDisable(GL_TEXTURE_2D);
  glLineWidth(width);
  glBegin(GL_LINES);
  vertex(from);
  vertex(to);
  glEnd();
  glLineWidth(1.0f);
  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_COLOR_MATERIAL);
  if (textured) glEnable(GL_TEXTURE_2D);
  // The current colour is left as the renderer's colour factor in all four components (1 with no
  // renderer), the value DrawMesh also sets, so later drawing does not keep this line's colour.
  const float k = renderer != nullptr ? renderer->color_factor : 1.0f;
  glColor4f(k, k, k, k);
  glPopMatrix();
}

void Rainbows3D::DrawPoint(Float3 point, uint32_t colour, float size) {
  glPushMatrix();
  glEnable(GL_COLOR_MATERIAL);
  colour3(colour);
  glEnable(GL_POINT_SMOOTH);
  // As in DrawLine, texturing is turned off only around the point and only while a sprite texture
  // is bound.
  const bool textured = renderer != nullptr && renderer->bound_slot >= 0;
  if (textured) glDisable(GL_TEXTURE_2D);
  glPointSize(size);
  glBegin(GL_POINTS);
  vertex(point);
  glEnd();
  glPointSize(1.0f);
  glDisable(GL_POINT_SMOOTH);
  if (textured) glEnable(GL_TEXTURE_2D);
  const float k = renderer != nullptr ? renderer->color_factor : 1.0f;
  glColor4f(k, k, k, k);
  glDisable(GL_COLOR_MATERIAL);
  glPopMatrix();
}

void Rainbows3D::DrawBox(Float3 c, Float3 a1, Float3 a2, Float3 a3, uint32_t colour,
                         int16_t width) {
  glPushMatrix();
  colour3(colour);
  glDisable(GL_BLEND);
  glEnable(GL_COLOR_MATERIAL);
  glLineWidth(static_cast<float>(width));
  // From the corner c - a1 - a2 - a3 the box spans 2 a1, 2 a2 and 2 a3; along each of the three
  // the four edges start at the corners that the other two reach.
  const Float3 origin = f3_add(c, f3_scaled(f3_add(f3_add(a1, a2), a3), -1.0f));
  // For example, c = (0, 0, 0), a1 = (1, 0, 0), a2 = (0, 2, 0) and a3 = (0, 0, 3) give origin (-1,
  // -2, -3) and spans (2, 0, 0), (0, 4, 0) and (0, 0, 6). For along = 0 the starts are (-1, -2,
  // -3), (-1, 2, -3), (-1, -2, 3) and (-1, 2, 3), each edge running +2 in x. The three passes give
  // 12 edges as 24 vertices of one GL_LINES.
  const Float3 span[3] = {f3_scaled(a1, 2.0f), f3_scaled(a2, 2.0f), f3_scaled(a3, 2.0f)};
  glBegin(GL_LINES);
  for (int along = 0; along < 3; ++along) {
    const Float3 p = span[(along + 1) % 3], q = span[(along + 2) % 3];
    const Float3 starts[4] = {origin, f3_add(origin, p), f3_add(origin, q),
                              f3_add(f3_add(origin, p), q)};
    for (const Float3& s : starts) {
      vertex(s);
      vertex(f3_add(s, span[along]));
    }
  }
  glEnd();
  glLineWidth(1.0f);
  glDisable(GL_COLOR_MATERIAL);
  glPopMatrix();
  glColor3f(1.0f, 1.0f, 1.0f);
}

// Twenty faces subdivided once give 80 line loops; the state is set again for each face inside its
// own push and pop, and the colour is left white afterwards.
void Rainbows3D::DrawDebugSphere(Float3 c, float radius, uint32_t colour, int16_t width) {
  Float3 v[12];
  icosahedron(v);
  for (const int* face : kIcosaFaces) {
    glPushMatrix();
    colour3(colour);
    glDisable(GL_BLEND);
    glEnable(GL_COLOR_MATERIAL);
    glLineWidth(static_cast<float>(width));
    draw_sphere_subdivided(c, radius, v[face[0]], v[face[1]], v[face[2]], 1);
    glLineWidth(1.0f);
    glDisable(GL_COLOR_MATERIAL);
    glPopMatrix();
  }
  glColor3f(1.0f, 1.0f, 1.0f);
}

void Rainbows3D::BeginGroup(int32_t group_code) {
  // The code is compared as unsigned, so a negative value matches no group; any code but these
  // three opens no glBegin.
  switch (static_cast<uint32_t>(group_code)) {
    case GROUP_TRIANGLES: glBegin(GL_TRIANGLES); break;
    case GROUP_STRIP: glBegin(GL_TRIANGLE_STRIP); break;
    case GROUP_FAN: glBegin(GL_TRIANGLE_FAN); break;
    default: break;
  }
}
