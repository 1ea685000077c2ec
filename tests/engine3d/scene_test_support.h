// Shared pieces of the 3D scene's tests: a GL context on a small buffer with a 2D renderer and
// a scene on top, the GL texture objects that exist, and the ops a piece of code issues in
// their printed form ("glEnableDisable \"2929 1\"").
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/rainbows3d.h"
#include "gfx2d/opengl_rainbows.h"
#include "gl/gl_context.h"
#include "gl/gl_test_access.h"
#include "gl/gl_textures.h"
#include "tests/gl/gl_test_support.h"

namespace scene_test {

// Whether the current context has a texture object of the name.
inline bool texture_exists(GLuint name) { return gl_peek_texture_object(name) != nullptr; }

// Texel (s, t) of level 0 of the texture (t counted from the bottom row, as GL stores it);
// 0 without an image.
inline uint16_t texel(GLuint name, int32_t s, int32_t t) {
  const GLTextureObject* object = gl_peek_texture_object(name);
  if (object == nullptr || object->images[0].pixels == nullptr) return 0;
  return object->images[0].pixels[t * object->images[0].width + s];
}

using gl_test::printed_ops;

// The rows of the ops whose names start with one of the prefixes.
inline std::vector<std::string> only(const std::vector<std::string>& rows,
                                     const std::vector<std::string>& prefixes) {
  std::vector<std::string> kept;
  for (const std::string& row : rows) {
    for (const std::string& prefix : prefixes) {
      if (row.compare(0, prefix.size(), prefix) == 0) {
        kept.push_back(row);
        break;
      }
    }
  }
  return kept;
}

// An op row: the name and its cells as printed.
inline std::string row(const std::string& name, const std::string& cells) {
  return name + " \"" + cells + "\"";
}
// The row of glEnable (on 1) or glDisable (on 0).
inline std::string enable_row(GLenum cap, int on) {
  return row("glEnableDisable", std::to_string(cap) + " " + std::to_string(on));
}

// A pointer as the op rows print it.
inline std::string pointer_text(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

// The GL modelview matrix now, in column order.
inline std::vector<float> modelview() {
  std::vector<float> m(16, 0.0f);
  glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
  return m;
}

// A context on a 40 x 30 buffer, a 2D renderer that is not opened (viewport 0, 0, 320, 240 of
// a 320 x 240 screen, colour factor 1, nothing bound) and a scene on both.
class SceneTest : public gl_test::ContextTest {
 protected:
  void SetUp() override {
    gl_test::ContextTest::SetUp();
    renderer = std::make_unique<OpenGLRainbows>();
    renderer->screen_width = 320;
    renderer->screen_height = 240;
    renderer->view_width = 320;
    renderer->view_height = 240;
    renderer->color_factor = 1.0f;
    renderer->bound_slot = renderer->bound_slot2 = -1;
    scene = std::make_unique<Rainbows3D>(renderer.get());
    building_slot = -1;
  }
  void TearDown() override {
    scene.reset();
    renderer.reset();
    gl_test::ContextTest::TearDown();
  }

  std::unique_ptr<OpenGLRainbows> renderer;
  std::unique_ptr<Rainbows3D> scene;
};

}  // namespace scene_test
