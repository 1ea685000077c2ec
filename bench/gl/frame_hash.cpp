// Hashes of what our renderer draws: for every benchmark scene, and for variants of the scenes
// under other state (shading, polygon modes, lights, matrices, viewport, display lists), the
// colour and depth buffers of a series of frames and the hit records of a selection pass that
// names every draw call. A change that must leave every result as it was leaves every line of
// the output as it was: run it before and after, and compare.
//
//   gl_frame_hash                    prints one line per scene and variant
//   gl_frame_hash --draw SCENE N     only draws frames 0 to N - 1 of the scene (for profiling),
//                                    and prints the least CPU time a frame of ten took and the
//                                    mean
#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/gl/bench_scene.h"
#include "bench/gl/gl_bench_context.h"
#include "bench/process_cpu_time.h"
#include "gl/gl_context.h"

namespace {

// Frames hashed per scene: every kFrameStep-th from 0.
constexpr int kFrames = 16;
constexpr int kFrameStep = 7;
constexpr int kSelectFrames = 4;
constexpr int kSelectWords = 1 << 20;

uint16_t picture[kBenchWidth * kBenchHeight];
std::vector<GLuint> select_words(kSelectWords);

void make_context() { gl_bench_context_on(picture, kBenchWidth, kBenchHeight); }

// 64-bit FNV-1a.
class Hash {
 public:
  void add(const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) value_ = (value_ ^ p[i]) * 0x100000001B3u;
  }
  uint64_t value() const { return value_; }

 private:
  uint64_t value_ = 0xCBF29CE484222325u;
};

void name_part(int part) { glLoadName(static_cast<GLuint>(part)); }

// A variant: a name, the scenes it applies to (bits) and the state it sets after the set-up.
struct Variant {
  const char* name;
  unsigned scenes;
  void (*apply)();
  // Draws through a display list compiled from the frame.
  bool listed;
};

constexpr unsigned kMeshes = (1u << kSceneLitMesh) | (1u << kSceneTexturedMesh);
constexpr unsigned kLit =
    (1u << kSceneLitMesh) | (1u << kSceneImmediate) | (1u << kSceneImmediateStrips);
constexpr unsigned kAll = (1u << kSceneCount) - 1;

void set_projection(void (*load)()) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  load();
  glMatrixMode(GL_MODELVIEW);
}

const Variant kVariants[] = {
    {"plain", kAll, [] {}, false},
    {"flat", kAll, [] { glShadeModel(GL_FLAT); }, false},
    {"lines", kAll, [] { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }, false},
    {"points", kAll, [] { glPolygonMode(GL_FRONT_AND_BACK, GL_POINT); }, false},
    {"back-lines-cull-front", kMeshes | kLit,
     [] {
       glPolygonMode(GL_BACK, GL_LINE);
       glCullFace(GL_FRONT);
     },
     false},
    {"clockwise-no-cull", kAll,
     [] {
       glFrontFace(GL_CW);
       glDisable(GL_CULL_FACE);
       glPolygonMode(GL_FRONT, GL_POINT);
     },
     false},
    {"two-sided-no-cull", kLit | kMeshes,
     [] {
       glDisable(GL_CULL_FACE);
       glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
     },
     false},
    {"point-spot-local", kLit | kMeshes,
     [] {
       const GLfloat position[4] = {0.5f, 1.0f, -2.0f, 1.0f};
       const GLfloat diffuse[4] = {0.8f, 0.3f, 0.2f, 1.0f};
       const GLfloat direction[3] = {-0.2f, -0.4f, -1.0f};
       glLightfv(GL_LIGHT1, GL_POSITION, position);
       glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
       glLightfv(GL_LIGHT1, GL_SPECULAR, diffuse);
       glLightfv(GL_LIGHT1, GL_SPOT_DIRECTION, direction);
       glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 60.0f);
       glLightf(GL_LIGHT1, GL_SPOT_EXPONENT, 3.0f);
       glLightf(GL_LIGHT1, GL_LINEAR_ATTENUATION, 0.2f);
       glLightf(GL_LIGHT1, GL_QUADRATIC_ATTENUATION, 0.05f);
       glEnable(GL_LIGHT1);
       glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
       glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 70.0f);
     },
     false},
    {"normalize", kLit | kMeshes, [] { glEnable(GL_NORMALIZE); }, false},
    {"unlit", kLit | kMeshes, [] { glDisable(GL_LIGHTING); }, false},
    {"ortho", kAll, [] { set_projection([] { glOrtho(-2.4, 2.6, -1.9, 1.8, 0.5, 40.0); }); },
     false},
    {"skew-frustum", kAll,
     [] { set_projection([] { glFrustum(-0.1, 0.16, -0.09, 0.11, 0.25, 30.0); }); }, false},
    {"projection-matrix", kAll,
     [] {
       // A projection with every entry set.
       const GLfloat m[16] = {1.3f, 0.1f,  0.05f, 0.01f, -0.2f, 1.6f, 0.03f, 0.02f,
                              0.1f, -0.2f, -1.1f, -1.0f, 0.3f,  0.2f, -0.4f, 1.5f};
       set_projection([] {});
       glMatrixMode(GL_PROJECTION);
       glLoadMatrixf(m);
       glMatrixMode(GL_MODELVIEW);
     },
     false},
    {"viewport", kAll, [] { glViewport(13, -7, 301, 251); }, false},
    {"texture-matrix", 1u << kSceneTexturedMesh,
     [] {
       glMatrixMode(GL_TEXTURE);
       glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
       glScalef(2.0f, 1.5f, 1.0f);
       glMatrixMode(GL_MODELVIEW);
     },
     false},
    {"no-depth-test", kAll, [] { glDisable(GL_DEPTH_TEST); }, false},
    {"list", kAll, [] {}, true},
};

// The frame, drawn at once or through a display list compiled from it.
void draw_frame(int scene, int frame, bool listed) {
  if (!listed) {
    bench_scene_draw(scene, frame);
    return;
  }
  glNewList(1, GL_COMPILE);
  bench_scene_draw(scene, frame);
  glEndList();
  glCallList(1);
}

// Words of the hit records the selection wrote.
size_t select_length(GLint hits) {
  size_t n = 0;
  for (GLint h = 0; h < hits && n < select_words.size(); ++h) n += 3 + select_words[n];
  return n;
}

void hash_scene(int scene, const Variant& v) {
  bench_scene_setup(scene);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glViewport(0, 0, kBenchWidth, kBenchHeight);
  v.apply();
  Hash color, depth, select;
  for (int k = 0; k < kFrames; ++k) {
    draw_frame(scene, k * kFrameStep, v.listed);
    glFinish();
    color.add(picture, sizeof picture);
    const ZBufferSurface* zb = gl_current_context->zb;
    depth.add(zb->depth, sizeof(uint16_t) * static_cast<size_t>(zb->width) * zb->height);
  }
  const int64_t covered = bench_covered_pixels(picture, kBenchWidth * kBenchHeight);
  glSelectBuffer(kSelectWords, select_words.data());
  int64_t hits = 0;
  for (int k = 0; k < kSelectFrames; ++k) {
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    bench_scene_before_draw = name_part;
    draw_frame(scene, 3 + k * 11, v.listed);
    bench_scene_before_draw = nullptr;
    const GLint n = glRenderMode(GL_RENDER);
    hits += n;
    select.add(&n, sizeof n);
    select.add(select_words.data(), sizeof(GLuint) * select_length(n < 0 ? -n : n));
  }
  std::printf("%-13s %-22s colour %016llx depth %016llx select %016llx hits %5lld covered %6lld\n",
              bench_scene_name(scene), v.name, static_cast<unsigned long long>(color.value()),
              static_cast<unsigned long long>(depth.value()),
              static_cast<unsigned long long>(select.value()), static_cast<long long>(hits),
              static_cast<long long>(covered));
  std::fflush(stdout);
  // The state the variants change, back to what the other set-ups take for granted.
  glShadeModel(GL_SMOOTH);
  glCullFace(GL_BACK);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glFrontFace(GL_CCW);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
  glDisable(GL_LIGHT1);
  glDisable(GL_NORMALIZE);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
}

int scene_of(const char* name) {
  for (int s = 0; s < kSceneCount; ++s) {
    if (std::strcmp(name, bench_scene_name(s)) == 0) return s;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  make_context();
  if (argc == 4 && std::strcmp(argv[1], "--draw") == 0) {
    const int scene = scene_of(argv[2]);
    if (scene < 0) {
      std::fprintf(stderr, "unknown scene %s\n", argv[2]);
      return 2;
    }
    bench_scene_setup(scene);
    const int frames = std::atoi(argv[3]);
    double least = 1e9;
    const double begin = process_cpu_seconds();
    for (int f = 0; f < frames; f += 10) {
      const double start = process_cpu_seconds();
      for (int k = f; k < f + 10 && k < frames; ++k) bench_scene_draw(scene, k);
      glFinish();
      if (f + 10 <= frames) least = std::min(least, (process_cpu_seconds() - start) / 10);
    }
    const double mean = (process_cpu_seconds() - begin) / frames;
    std::printf("%s: %d frames, covered %lld, least %.3f ms a frame, mean %.3f\n", argv[2], frames,
                static_cast<long long>(bench_covered_pixels(picture, kBenchWidth * kBenchHeight)),
                1e3 * least, 1e3 * mean);
    return 0;
  }
  if (argc != 1) {
    std::fprintf(stderr, "usage: %s [--draw SCENE FRAMES]\n", argv[0]);
    return 2;
  }
  for (int scene = 0; scene < kSceneCount; ++scene) {
    for (const Variant& v : kVariants) {
      if (v.scenes & (1u << scene)) hash_scene(scene, v);
    }
  }
  return 0;
}
