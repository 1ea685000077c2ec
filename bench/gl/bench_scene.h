// The renderer benchmark's scenes, written once in plain OpenGL 1.1 and compiled twice: against
// our renderer's <GL/gl.h> and against another GL implementation's. Every scene sets all the
// state it uses, builds its geometry and uploads its textures in bench_scene_setup (outside the
// timing); bench_scene_draw clears and draws one frame without finishing it.
#pragma once

#include <cstdint>

// The render target both sides draw into: RGB565 with a 16-bit depth buffer.
constexpr int kBenchWidth = 320;
constexpr int kBenchHeight = 240;
// Frames every side draws after the scene's set-up and before it is timed.
constexpr int kBenchWarmUpFrames = 5;

enum BenchScene {
  // A lit, smooth-shaded torus of 10,000 triangles, depth-tested, back faces culled.
  kSceneLitMesh,
  // The same torus with a 256 x 256 texture (nearest, replace).
  kSceneTexturedMesh,
  // Four lit, smooth-shaded spheres of 2,500 separate triangles each (GL_TRIANGLES), sent vertex
  // by vertex through glBegin / glNormal3fv / glVertex3fv, depth-tested, back faces culled.
  kSceneImmediate,
  // The same spheres sent as strips between neighbouring rings and a fan at each pole
  // (GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN), every vertex of a strip or fan given once: the same
  // triangles, turning the same way, with about a sixth of the vertices.
  kSceneImmediateStrips,
  // Smooth-coloured triangles placed across the view volume's six planes.
  kSceneClipHeavy,
  // Full-screen smooth-coloured quads, each nearer than the one before.
  kSceneFillRate,
  kSceneCount
};

// The scene's name in the report ("LitMesh", ...).
const char* bench_scene_name(int scene);
// Sets the scene's state and makes its geometry and textures.
void bench_scene_setup(int scene);
// Clears and draws frame `frame` of the scene (the picture moves from frame to frame).
void bench_scene_draw(int scene, int frame);
// Called, when set, before each draw call of a frame (each glDrawArrays, each sphere's glBegin)
// with its number in the frame: a selection pass names the parts of the scene with it.
extern void (*bench_scene_before_draw)(int part);
// Triangles the scene submits per frame (before culling and clipping).
int64_t bench_scene_triangles(int scene);
// Pixels of an RGB565 picture that are not the clear colour (black): the covered pixels.
int64_t bench_covered_pixels(const uint16_t* picture, int64_t count);
