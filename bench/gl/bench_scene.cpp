// The benchmark scenes (see bench_scene.h). Only OpenGL 1.1 entry points that our renderer has
// are used, so this one file builds against either implementation's header. Geometry goes
// through client arrays (positions, normals, colours, texture coordinates as packed floats),
// except in the immediate-mode scenes, which send every vertex by glNormal3fv and glVertex3fv.
#include "bench/gl/bench_scene.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;

// The torus: kRingSteps steps around its axis, kTubeSteps around the tube; one triangle strip
// per tube step, kRingSteps x 2 triangles each.
constexpr int kRingSteps = 100;
constexpr int kTubeSteps = 50;
constexpr int kStripVertices = 2 * (kRingSteps + 1);
constexpr float kRingRadius = 1.0f;
constexpr float kTubeRadius = 0.4f;

// The spheres: kSphereSlices steps around the axis, kSphereStacks from pole to pole, 2 x slices x
// (stacks - 1) triangles.
constexpr int kSpheres = 4;
constexpr int kSphereSlices = 50;
constexpr int kSphereStacks = 26;
constexpr float kSphereRadius = 0.62f;

constexpr int kClipTriangles = 4000;
constexpr int kFillQuads = 8;

// The view volume: 0.25 to 30 in front of the eye, a 4:3 window at the near plane.
constexpr double kNear = 0.25;
constexpr double kFar = 30.0;
constexpr double kHalfHeight = 0.1;
constexpr double kHalfWidth = kHalfHeight * kBenchWidth / kBenchHeight;

constexpr int kTextureSize = 256;

struct Arrays {
  std::vector<float> positions;
  std::vector<float> normals;
  std::vector<float> colors;
  std::vector<float> tex_coords;
};

Arrays mesh;
// Ring k (0 at the north pole to kSphereStacks at the south pole), step i (0 to kSphereSlices):
// vertex k x (kSphereSlices + 1) + i.
Arrays sphere;
Arrays clip;
Arrays fill;
std::vector<unsigned char> texture_rgb;
GLuint texture_name = 0;

// A fixed pseudo-random sequence in [0, 1), the same on every run and both sides.
class Random {
 public:
  float next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / 16777216.0f;
  }
  float between(float low, float high) { return low + (high - low) * next(); }

 private:
  uint32_t state_ = 12345u;
};

void push3(std::vector<float>* v, float x, float y, float z) {
  v->push_back(x);
  v->push_back(y);
  v->push_back(z);
}

void push2(std::vector<float>* v, float x, float y) {
  v->push_back(x);
  v->push_back(y);
}

// Strip j runs along the ring between tube steps j + 1 and j, so that its triangles turn
// anticlockwise seen from outside.
void build_mesh() {
  if (!mesh.positions.empty()) return;
  for (int j = 0; j < kTubeSteps; ++j) {
    for (int i = 0; i <= kRingSteps; ++i) {
      for (int tube : {j + 1, j}) {
        const float u = 2.0f * kPi * static_cast<float>(i) / kRingSteps;
        const float v = 2.0f * kPi * static_cast<float>(tube) / kTubeSteps;
        const float cu = std::cos(u), su = std::sin(u), cv = std::cos(v), sv = std::sin(v);
        push3(&mesh.positions, (kRingRadius + kTubeRadius * cv) * cu,
              (kRingRadius + kTubeRadius * cv) * su, kTubeRadius * sv);
        push3(&mesh.normals, cv * cu, cv * su, sv);
        push2(&mesh.tex_coords, 4.0f * static_cast<float>(i) / kRingSteps,
              2.0f * static_cast<float>(tube) / kTubeSteps);
      }
    }
  }
}

// The unit normals and positions of the sphere's rings, the poles included (every step of a
// pole's ring is the pole itself).
void build_sphere() {
  if (!sphere.positions.empty()) return;
  for (int k = 0; k <= kSphereStacks; ++k) {
    for (int i = 0; i <= kSphereSlices; ++i) {
      const float theta = kPi * static_cast<float>(k) / kSphereStacks;
      const float phi = 2.0f * kPi * static_cast<float>(i) / kSphereSlices;
      const float nx = std::sin(theta) * std::cos(phi), ny = std::sin(theta) * std::sin(phi);
      const float nz = std::cos(theta);
      push3(&sphere.normals, nx, ny, nz);
      push3(&sphere.positions, kSphereRadius * nx, kSphereRadius * ny, kSphereRadius * nz);
    }
  }
}

void sphere_vertex(int k, int i) {
  const int n = 3 * (k * (kSphereSlices + 1) + i);
  glNormal3fv(&sphere.normals[n]);
  glVertex3fv(&sphere.positions[n]);
}

// One sphere as separate triangles, anticlockwise seen from outside: a triangle from the north
// pole to each step of the first ring, two between each two steps of neighbouring rings, one from
// each step of the last ring to the south pole.
void draw_sphere(int* part) {
  if (bench_scene_before_draw != nullptr) bench_scene_before_draw((*part)++);
  glBegin(GL_TRIANGLES);
  for (int i = 0; i < kSphereSlices; ++i) {
    sphere_vertex(0, i);
    sphere_vertex(1, i);
    sphere_vertex(1, i + 1);
  }
  for (int k = 1; k + 1 < kSphereStacks; ++k) {
    for (int i = 0; i < kSphereSlices; ++i) {
      sphere_vertex(k, i);
      sphere_vertex(k + 1, i);
      sphere_vertex(k, i + 1);
      sphere_vertex(k, i + 1);
      sphere_vertex(k + 1, i);
      sphere_vertex(k + 1, i + 1);
    }
  }
  for (int i = 0; i < kSphereSlices; ++i) {
    sphere_vertex(kSphereStacks, i);
    sphere_vertex(kSphereStacks - 1, i + 1);
    sphere_vertex(kSphereStacks - 1, i);
  }
  glEnd();
}

// The same sphere as strips: a fan from the north pole over the first ring, a strip between
// each two neighbouring rings, a fan from the south pole over the last ring (backwards, so
// that its triangles turn as the others do). The fans and strips make the triangles of
// draw_sphere, in its order but for the last fan's.
void draw_sphere_strips(int* part) {
  if (bench_scene_before_draw != nullptr) bench_scene_before_draw((*part)++);
  glBegin(GL_TRIANGLE_FAN);
  sphere_vertex(0, 0);
  for (int i = 0; i <= kSphereSlices; ++i) sphere_vertex(1, i);
  glEnd();
  for (int k = 1; k + 1 < kSphereStacks; ++k) {
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i <= kSphereSlices; ++i) {
      sphere_vertex(k, i);
      sphere_vertex(k + 1, i);
    }
    glEnd();
  }
  glBegin(GL_TRIANGLE_FAN);
  sphere_vertex(kSphereStacks, 0);
  for (int i = kSphereSlices; i >= 0; --i) sphere_vertex(kSphereStacks - 1, i);
  glEnd();
}

// Texels in two checker colours with gradients, none of them black.
void build_texture() {
  if (!texture_rgb.empty()) return;
  texture_rgb.resize(kTextureSize * kTextureSize * 3);
  for (int y = 0; y < kTextureSize; ++y) {
    for (int x = 0; x < kTextureSize; ++x) {
      unsigned char* t = &texture_rgb[(y * kTextureSize + x) * 3];
      const bool dark = ((x / 32) + (y / 32)) % 2 == 0;
      t[0] = static_cast<unsigned char>(40 + (x * 3) % 200);
      t[1] = static_cast<unsigned char>(40 + (y * 5) % 200);
      t[2] = static_cast<unsigned char>(dark ? 60 : 220);
    }
  }
}

// Triangles centred on the six planes of the view volume, in turn: left, right, bottom, top,
// near, far. Nearly every one crosses its plane and so is clipped.
void build_clip() {
  if (!clip.positions.empty()) return;
  Random random;
  for (int i = 0; i < kClipTriangles; ++i) {
    const int plane = i % 6;
    float cx, cy, cz, spread, depth_spread;
    if (plane < 4) {
      const float d = random.between(1.0f, 28.0f);
      const float w = static_cast<float>(kHalfWidth / kNear) * d;
      const float h = static_cast<float>(kHalfHeight / kNear) * d;
      cx = plane == 0 ? -w : plane == 1 ? w : random.between(-w, w);
      cy = plane == 2 ? -h : plane == 3 ? h : random.between(-h, h);
      cz = -d;
      spread = 0.08f * d;
      depth_spread = 0.2f * d;
    } else if (plane == 4) {
      cx = random.between(-0.13f, 0.13f);
      cy = random.between(-0.1f, 0.1f);
      cz = static_cast<float>(-kNear);
      spread = 0.03f;
      depth_spread = 0.3f;
    } else {
      cx = random.between(-16.0f, 16.0f);
      cy = random.between(-12.0f, 12.0f);
      cz = static_cast<float>(-kFar);
      spread = 1.5f;
      depth_spread = 3.0f;
    }
    for (int k = 0; k < 3; ++k) {
      push3(&clip.positions, cx + random.between(-spread, spread),
            cy + random.between(-spread, spread), cz + random.between(-depth_spread, depth_spread));
      push3(&clip.colors, random.between(0.25f, 1.0f), random.between(0.25f, 1.0f),
            random.between(0.25f, 1.0f));
    }
  }
}

// Full-screen quads in normalised device coordinates, from far to near.
void build_fill() {
  if (!fill.positions.empty()) return;
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int q = 0; q < kFillQuads; ++q) {
    const float z = 0.8f - 0.2f * static_cast<float>(q);
    for (int k = 0; k < 4; ++k) {
      push3(&fill.positions, corners[k][0], corners[k][1], z);
      const float a = static_cast<float>((q + k) % 4) / 4.0f;
      push3(&fill.colors, 0.3f + 0.7f * a, 1.0f - 0.6f * a, 0.5f + 0.1f * static_cast<float>(k));
    }
  }
}

void set_lighting() {
  const GLfloat model_ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  const GLfloat light_direction[4] = {0.4f, 0.6f, 1.0f, 0.0f};
  const GLfloat light_ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f};
  const GLfloat light_diffuse[4] = {1.0f, 0.9f, 0.8f, 1.0f};
  const GLfloat light_specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const GLfloat material_ambient[4] = {0.2f, 0.2f, 0.3f, 1.0f};
  const GLfloat material_diffuse[4] = {0.3f, 0.6f, 0.9f, 1.0f};
  const GLfloat material_specular[4] = {0.6f, 0.6f, 0.6f, 1.0f};
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, model_ambient);
  glLightfv(GL_LIGHT0, GL_POSITION, light_direction);
  glLightfv(GL_LIGHT0, GL_AMBIENT, light_ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, light_diffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, light_specular);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, material_ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material_diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, material_specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 24.0f);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
}

void set_texture() {
  build_texture();
  if (texture_name == 0) {
    glGenTextures(1, &texture_name);
    glBindTexture(GL_TEXTURE_2D, texture_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kTextureSize, kTextureSize, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 texture_rgb.data());
  }
  glBindTexture(GL_TEXTURE_2D, texture_name);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glEnable(GL_TEXTURE_2D);
}

void set_arrays(const Arrays& a) {
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, a.positions.data());
  if (!a.normals.empty()) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, a.normals.data());
  }
  if (!a.colors.empty()) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(3, GL_FLOAT, 0, a.colors.data());
  }
  if (!a.tex_coords.empty()) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, a.tex_coords.data());
  }
}

void set_perspective() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-kHalfWidth, kHalfWidth, -kHalfHeight, kHalfHeight, kNear, kFar);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

}  // namespace

void (*bench_scene_before_draw)(int part) = nullptr;

const char* bench_scene_name(int scene) {
  switch (scene) {
    case kSceneLitMesh: return "LitMesh";
    case kSceneTexturedMesh: return "TexturedMesh";
    case kSceneImmediate: return "Immediate";
    case kSceneImmediateStrips: return "ImmediateStrips";
    case kSceneClipHeavy: return "ClipHeavy";
    default: return "FillRate";
  }
}

void bench_scene_setup(int scene) {
  glViewport(0, 0, kBenchWidth, kBenchHeight);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClearDepth(1.0);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_DEPTH_TEST);
  glShadeModel(GL_SMOOTH);
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_CULL_FACE);
  glColor3f(1.0f, 1.0f, 1.0f);
  switch (scene) {
    case kSceneLitMesh:
    case kSceneTexturedMesh:
      build_mesh();
      set_lighting();
      if (scene == kSceneTexturedMesh) set_texture();
      glEnable(GL_CULL_FACE);
      set_arrays(mesh);
      if (scene == kSceneLitMesh) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      set_perspective();
      break;
    case kSceneImmediate:
    case kSceneImmediateStrips:
      build_sphere();
      set_lighting();
      glEnable(GL_CULL_FACE);
      glDisableClientState(GL_VERTEX_ARRAY);
      glDisableClientState(GL_NORMAL_ARRAY);
      glDisableClientState(GL_COLOR_ARRAY);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      set_perspective();
      break;
    case kSceneClipHeavy:
      build_clip();
      set_arrays(clip);
      set_perspective();
      break;
    default:
      build_fill();
      set_arrays(fill);
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      break;
  }
}

void bench_scene_draw(int scene, int frame) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const auto f = static_cast<float>(frame);
  int part = 0;
  auto before_draw = [&part]() {
    if (bench_scene_before_draw != nullptr) bench_scene_before_draw(part++);
  };
  switch (scene) {
    case kSceneLitMesh:
    case kSceneTexturedMesh:
      glLoadIdentity();
      glTranslatef(0.0f, 0.0f, -4.0f);
      glRotatef(30.0f + 0.9f * f, 1.0f, 0.0f, 0.0f);
      glRotatef(1.5f * f, 0.0f, 1.0f, 0.0f);
      for (int j = 0; j < kTubeSteps; ++j) {
        before_draw();
        glDrawArrays(GL_TRIANGLE_STRIP, j * kStripVertices, kStripVertices);
      }
      break;
    case kSceneImmediate:
    case kSceneImmediateStrips:
      for (int s = 0; s < kSpheres; ++s) {
        glLoadIdentity();
        glTranslatef(s % 2 == 0 ? -1.0f : 1.0f, s < 2 ? -0.72f : 0.72f, -4.0f);
        glRotatef(20.0f * static_cast<float>(s) + 1.1f * f, 1.0f, 0.0f, 0.0f);
        glRotatef(0.7f * f, 0.0f, 1.0f, 0.0f);
        if (scene == kSceneImmediate) {
          draw_sphere(&part);
        } else {
          draw_sphere_strips(&part);
        }
      }
      break;
    case kSceneClipHeavy:
      glLoadIdentity();
      glRotatef(std::sin(0.05f * f), 0.0f, 0.0f, 1.0f);
      before_draw();
      glDrawArrays(GL_TRIANGLES, 0, 3 * kClipTriangles);
      break;
    default:
      before_draw();
      glDrawArrays(GL_QUADS, 0, 4 * kFillQuads);
      break;
  }
}

int64_t bench_scene_triangles(int scene) {
  switch (scene) {
    case kSceneLitMesh:
    case kSceneTexturedMesh: return int64_t{kTubeSteps} * (kStripVertices - 2);
    case kSceneImmediate:
    case kSceneImmediateStrips: return int64_t{kSpheres} * 2 * kSphereSlices * (kSphereStacks - 1);
    case kSceneClipHeavy: return kClipTriangles;
    default: return 2 * kFillQuads;
  }
}

int64_t bench_covered_pixels(const uint16_t* picture, int64_t count) {
  int64_t covered = 0;
  for (int64_t i = 0; i < count; ++i) covered += picture[i] != 0 ? 1 : 0;
  return covered;
}
