// The plain state ops and the queries: capabilities with their flags, offset bits and the
// enabled-light list, the viewport, the rasterisation state, the strings, limits and sizes the
// renderer reports, and the clear from clear colour to pixels.
#include "gl/gl_state.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gl/gl_assert.h"
#include "tests/gl/gl_test_support.h"
#include "tests/support/captured_output.h"

namespace {

using GLState = gl_test::ContextTest;

// Copies every byte of the context, so comparing two snapshots shows that a call changed no field
// at all.
std::vector<uint8_t> snapshot(const GLContext* c) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(c);
  return std::vector<uint8_t>(bytes, bytes + sizeof(GLContext));
}

// The enabled lights from the head of the list, by number.
std::vector<int> enabled_lights(const GLContext* c) {
  std::vector<int> numbers;
  // Follows next_enabled from the head; subtracting c->lights turns each node's address into its
  // array index, so &c->lights[3] gives 3.
  for (const GLLightState* l = c->enabled_lights; l != nullptr; l = l->next_enabled) {
    numbers.push_back(static_cast<int>(l - c->lights));
  }
  return numbers;
}

// Each case names its flag through a pointer to member, so one loop checks that glEnable stores 1,
// glDisable stores 0, and glIsEnabled agrees both times.
TEST_F(GLState, CapabilitiesSetTheirFlags) {
  struct Case {
    GLenum cap;
    int32_t GLContext::*flag;
  } cases[] = {
      {GL_CULL_FACE, &GLContext::cull_face_on},
      {GL_LIGHTING, &GLContext::lighting_on},
      {GL_COLOR_MATERIAL, &GLContext::color_material_on},
      {GL_DEPTH_TEST, &GLContext::depth_test_on},
      {GL_NORMALIZE, &GLContext::normalize_on},
      {GL_TEXTURE_2D, &GLContext::texture_2d_on},
  };
  for (const Case& k : cases) {
    glEnable(k.cap);
    EXPECT_EQ(c->*k.flag, 1) << k.cap;
    EXPECT_EQ(glIsEnabled(k.cap), GL_TRUE) << k.cap;
    glDisable(k.cap);
    EXPECT_EQ(c->*k.flag, 0) << k.cap;
    EXPECT_EQ(glIsEnabled(k.cap), GL_FALSE) << k.cap;
  }
  const struct {
    GLenum cap;
    int32_t bit;
  } offsets[] = {
      {GL_POLYGON_OFFSET_POINT, 4}, {GL_POLYGON_OFFSET_LINE, 2}, {GL_POLYGON_OFFSET_FILL, 1}};
  for (const auto& o : offsets) {
    glEnable(o.cap);
    EXPECT_EQ(c->polygon_offset_bits, o.bit);
    EXPECT_EQ(glIsEnabled(o.cap), GL_TRUE);
    glDisable(o.cap);
    EXPECT_EQ(c->polygon_offset_bits, 0);
  }
  // Point and fill together give 4 | 1 = 5, and the line bit stays clear.
  glEnable(GL_POLYGON_OFFSET_POINT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  EXPECT_EQ(c->polygon_offset_bits, 5);
  EXPECT_EQ(glIsEnabled(GL_POLYGON_OFFSET_LINE), GL_FALSE);
}

// The capabilities include GL_LIGHT0 + 16, one past the sixteen lights, and GL_LIGHT0 - 1 just
// below them. The unchanged snapshot shows that unknown or unhandled capabilities write nothing
// anywhere in the context.
TEST_F(GLState, OtherCapabilitiesChangeNothing) {
  const std::vector<uint8_t> before = snapshot(c);
  for (GLenum cap : {GLenum{GL_LIGHT0 + 16}, GLenum{GL_LIGHT0 - 1}, GLenum{GL_FOG},
                     GLenum{GL_BLEND}, GLenum{GL_DITHER}, GLenum{0}}) {
    glEnable(cap);
    EXPECT_EQ(glIsEnabled(cap), GL_FALSE);
    glDisable(cap);
  }
  EXPECT_EQ(snapshot(c), before);
}

// Each newly enabled light goes in at the head of the list. Enabling 0, 15 and 3 therefore gives
// the order 3, 15, 0, and enabling 0 again leaves it where it is.
TEST_F(GLState, LightsJoinAndLeaveTheEnabledList) {
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHT0 + 15);
  glEnable(GL_LIGHT3);
  glEnable(GL_LIGHT0);  // already in: no change
  EXPECT_EQ(enabled_lights(c), (std::vector<int>{3, 15, 0}));
  EXPECT_EQ(c->lights[15].enabled, 1);
  // Lights are not reported as capabilities.
  EXPECT_EQ(glIsEnabled(GL_LIGHT0), GL_FALSE);
  glDisable(GL_LIGHT0 + 15);  // from the middle
  EXPECT_EQ(enabled_lights(c), (std::vector<int>{3, 0}));
  glDisable(GL_LIGHT3);  // the head
  glDisable(GL_LIGHT5);  // never enabled
  EXPECT_EQ(enabled_lights(c), (std::vector<int>{0}));
  // Once 3 is removed from the head, light 0 becomes the head, so its back link must be cleared.
  EXPECT_EQ(c->lights[0].prev_enabled, nullptr);
  glDisable(GL_LIGHT0);
  EXPECT_EQ(c->enabled_lights, nullptr);
  EXPECT_EQ(c->lights[3].enabled, 0);
}

// matrices_changed is raised only when lighting actually switches; a call that repeats the current
// setting leaves it at 0.
TEST_F(GLState, LightingMarksTheMatricesOnlyWhenItChanges) {
  c->matrices_changed = 0;
  glDisable(GL_LIGHTING);
  EXPECT_EQ(c->matrices_changed, 0);
  glEnable(GL_LIGHTING);
  EXPECT_EQ(c->matrices_changed, 1);
  c->matrices_changed = 0;
  glEnable(GL_LIGHTING);
  EXPECT_EQ(c->matrices_changed, 0);
  glDisable(GL_LIGHTING);
  EXPECT_EQ(c->matrices_changed, 1);
}

// These record what halve_request was given, so the test can check the edges passed to the hook.
int32_t right_seen = 0, top_seen = 0;

// Records the right edge and top it receives, then halves both in place.
int halve_request(GLContext*, int32_t* right, int32_t* top) {
  right_seen = *right;
  top_seen = *top;
  *right /= 2;
  *top /= 2;
  return 99;
}

TEST_F(GLState, ViewportChangesOnlyWhenItDiffers) {
  GLint v[4];
  glGetIntegerv(GL_VIEWPORT, v);
  EXPECT_EQ(std::vector<GLint>(v, v + 4), (std::vector<GLint>{0, 0, kWidth, kHeight}));
  c->viewport.changed = 0;
  // Setting the viewport it already has does not raise changed.
  glViewport(0, 0, kWidth, kHeight);
  EXPECT_EQ(c->viewport.changed, 0);
  glViewport(-5, 8, 300, 200);
  EXPECT_EQ(c->viewport.changed, 1);
  glGetIntegerv(GL_VIEWPORT, v);
  EXPECT_EQ(std::vector<GLint>(v, v + 4), (std::vector<GLint>{-5, 8, 300, 200}));
  // Edges that pass the integer range stay at its end.
  glViewport(INT32_MAX - 10, 0, 100, 1);
  EXPECT_EQ(c->viewport.width, 10);

  // The hook sees the right edge and top and may move them.
  c->resize_callback = halve_request;
  c->viewport.changed = 0;
  // The right edge is 10 + 90 = 100 and the top is 20 + 40 = 60. The hook halves them to 50 and
  // 30, so the stored width is 50 - 10 = 40 and the height is 30 - 20 = 10.
  glViewport(10, 20, 90, 40);
  EXPECT_EQ(right_seen, 100);
  EXPECT_EQ(top_seen, 60);
  glGetIntegerv(GL_VIEWPORT, v);
  EXPECT_EQ(std::vector<GLint>(v, v + 4), (std::vector<GLint>{10, 20, 40, 10}));
  EXPECT_EQ(c->viewport.changed, 1);
}

TEST_F(GLState, RasterisationStateIsStored) {
  glShadeModel(GL_FLAT);
  glCullFace(GL_FRONT_AND_BACK);
  glFrontFace(GL_CW);
  EXPECT_EQ(c->shade_model, GL_FLAT);
  EXPECT_EQ(c->cull_face, GL_FRONT_AND_BACK);
  // The front face is stored as 1 for GL_CW and 0 for GL_CCW, not as the enum.
  EXPECT_EQ(c->front_face, 1);
  glFrontFace(GL_CCW);
  EXPECT_EQ(c->front_face, 0);
  glPolygonMode(GL_FRONT, GL_LINE);
  EXPECT_EQ(c->front_polygon_mode, GL_LINE);
  EXPECT_EQ(c->back_polygon_mode, GL_FILL);
  glPolygonMode(GL_BACK, GL_POINT);
  EXPECT_EQ(c->back_polygon_mode, GL_POINT);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  EXPECT_EQ(c->front_polygon_mode, GL_FILL);
  EXPECT_EQ(c->back_polygon_mode, GL_FILL);

  const std::vector<uint8_t> before = snapshot(c);
  // The hint is accepted but stored nowhere: not one byte of the context changes.
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  EXPECT_EQ(snapshot(c), before);

  // The op is issued directly as three cells: the op number, then the factor and the units as
  // fixed-point values.
  GLParam offset[3] = {};
  offset[0].op = kOpPolygonOffset;
  offset[1].f = -SLL_ONE;
  offset[2].f = sllFromInt(2);
  glIssueOp(offset);
  EXPECT_EQ(c->polygon_offset_factor, -SLL_ONE);
  EXPECT_EQ(c->polygon_offset_units, sllFromInt(2));
  // The entry point of that name does nothing.
  glPolygonOffset(5.0f, 5.0f);
  EXPECT_EQ(c->polygon_offset_factor, -SLL_ONE);
}

TEST_F(GLState, AFaceThePolygonModeOpDoesNotKnowEndsTheProcess) {
  // Runs in a child process because the failed assertion aborts. The test expects SIGABRT and
  // exactly the assertion text from glopPolygonMode, since GL_LEFT is not a face that op handles.
  const gl_test::ChildEnd end = gl_test::run_in_child([] {
    GLParam p[3] = {};
    p[0].op = kOpPolygonMode;
    p[1].i = GL_LEFT;
    p[2].i = GL_LINE;
    glIssueOp(p);
  });
  EXPECT_EQ(end.status, SIGABRT);
  EXPECT_EQ(end.error_output,
            gl_test::assertion_message("0", kSourceMisc, 167,
                                       "void glopPolygonMode(GLContext*, GLParam*)"));
}

TEST_F(GLState, QueriesReportTheRenderer) {
  auto text = [](GLenum name) {
    return std::string(reinterpret_cast<const char*>(glGetString(name)));
  };
  EXPECT_EQ(text(GL_VENDOR), "SoftGL");
  EXPECT_EQ(text(GL_RENDERER), "SoftGL based renderer");
  EXPECT_EQ(text(GL_VERSION), "Apr 11 2007");
  EXPECT_EQ(text(GL_EXTENSIONS), "");
  // A name the renderer does not know gives an empty string.
  EXPECT_EQ(text(0x1F04), "");

  const struct {
    GLenum name;
    GLint value;
  } limits[] = {{GL_MAX_LIGHTS, 16},
                {GL_MAX_TEXTURE_SIZE, 256},
                {GL_MAX_MODELVIEW_STACK_DEPTH, 32},
                {GL_MAX_PROJECTION_STACK_DEPTH, 8},
                {GL_MAX_TEXTURE_STACK_DEPTH, 8}};
  for (const auto& l : limits) {
    GLint v[2] = {-1, -1};
    glGetIntegerv(l.name, v);
    EXPECT_EQ(v[0], l.value) << l.name;
    // Each limit fills only v[0]; the untouched -1 in v[1] shows that exactly one value was
    // written.
    EXPECT_EQ(v[1], -1) << l.name;
  }
  GLint untouched[4] = {-7, -7, -7, -7};
  // GL_DEPTH_BITS is not answered, so the array keeps all its values.
  glGetIntegerv(GL_DEPTH_BITS, untouched);
  EXPECT_EQ(untouched[0], -7);

  for (GLenum name : {GL_POINT_SIZE, GL_LINE_WIDTH, GL_POINT_SIZE_RANGE, GL_LINE_WIDTH_RANGE}) {
    GLfloat v[3] = {-1, -1, -1};
    glGetFloatv(name, v);
    // Sizes write one float and ranges write two, both 1.0; the -1 after them shows that nothing
    // more was written.
    const bool range = name == GL_POINT_SIZE_RANGE || name == GL_LINE_WIDTH_RANGE;
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], range ? 1.0f : -1.0f) << name;
    EXPECT_EQ(v[2], -1.0f);
  }
  GLfloat v[16] = {-1};
  capture_stderr();
  // glGetFloatv does not answer GL_VIEWPORT: it prints a warning on standard error and leaves the
  // array as it was.
  glGetFloatv(GL_VIEWPORT, v);
  EXPECT_EQ(captured_stderr(), "warning: unknown pname in glGetFloatv()\n");
  EXPECT_EQ(v[0], -1.0f);
}

// A target 13 pixels wide on a picture of exactly 13 x 5 pixels (rows 26 bytes apart) with a
// guard after it, which a clear must not touch. One group of eight pixels and five single ones a
// row.
class GLClear : public gl_test::PictureTargetTest {
 protected:
  // The starting value of every picture pixel and of the guard, so any pixel a clear misses, or
  // any guard pixel it overwrites, shows up.
  static constexpr uint16_t kUntouched = 0x5A5A;

  GLClear() : PictureTargetTest(13, 5, kUntouched) {}

  void SetUp() override {
    PictureTargetTest::SetUp();
    // 13 pixels × 2 bytes = 26, so the rows have no padding and the guard follows the last row
    // directly.
    ASSERT_EQ(c->zb->line_size, 26);
  }

  std::vector<uint16_t> cleared_to(uint16_t pixel) const { return picture.filled(pixel); }
  const std::vector<uint16_t>& pixels() const { return picture.pixels; }
};

// As one traced case, grey 0.5 gives red 15 << 11 = 0x7800, green 31 << 5 = 0x3E0 and blue 15 =
// 0xF, which together make 0x7BEF. The alpha value never reaches the pixel.
TEST_F(GLClear, ClearColorsBecomeRGB565Pixels) {
  const struct {
    float r, g, b, a;
    uint16_t pixel;
    const char* name;
  } cases[] = {
      {1, 0, 0, 0, 0xF800, "clear-red"},
      {1, 1, 1, 1, 0xFFFF, "clear-white"},
      {0.5f, 0.5f, 0.5f, 1, 0x7BEF, "clear-grey"},
      {0, 1, 0, 0, 0x07E0, "clear-green"},
      {0, 0, 1, 0, 0x001F, "clear-blue"},
      {0, 0, 0, 1, 0x0000, "clear-black"},
      // Clamped to 0..1 instead of wrapping.
      {1.5f, -0.5f, 7.0f, 0, 0xF81F, "clear-clamped"},
  };
  for (const auto& k : cases) {
    glClearColor(k.r, k.g, k.b, k.a);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(pixels(), cleared_to(k.pixel)) << k.name;
    // The picture is saved with a stride of 13, matching its rows, so it can be looked at
    // afterwards.
    EXPECT_TRUE(gl_test::save_picture(k.name, pixels().data(), 13, 5, 13));
  }
}

TEST_F(GLClear, DepthClearsToZeroBeforeColorAndOtherBitsAreIgnored) {
  for (int32_t i = 0; i < 13 * 5; ++i) c->zb->depth[i] = 0x1234;
  // Clear depth 1.0 is stored as SLL_ONE, yet the depth clear below still writes 0 to every entry.
  glClearDepth(1.0);
  glClearColor(1, 0, 0, 0);
  glClear(GL_DEPTH_BUFFER_BIT);
  for (int32_t i = 0; i < 13 * 5; ++i) ASSERT_EQ(c->zb->depth[i], 0) << i;
  EXPECT_EQ(pixels(), cleared_to(kUntouched));
  EXPECT_EQ(c->clear_depth_value, SLL_ONE);

  c->zb->depth[3] = 7;
  // The stencil bit is ignored alongside the colour and depth bits, which are still both cleared.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  EXPECT_EQ(c->zb->depth[3], 0);
  EXPECT_EQ(pixels(), cleared_to(0xF800));
  glClearColor(0, 0, 1, 0);
  // With only stencil and accumulation bits, nothing is cleared: the pixels stay red although the
  // clear colour is now blue.
  glClear(GL_STENCIL_BUFFER_BIT | GL_ACCUM_BUFFER_BIT);
  EXPECT_EQ(pixels(), cleared_to(0xF800));
}

TEST_F(GLClear, ClearsRecordedInAListRunWhenCalled) {
  // While compiling, glClearColor and glClear are recorded but not run, so the picture is
  // untouched until glCallList runs them.
  glNewList(1, GL_COMPILE);
  glClearColor(0.5f, 0.5f, 0.5f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEndList();
  EXPECT_EQ(pixels(), cleared_to(kUntouched));
  glCallList(1);
  EXPECT_EQ(pixels(), cleared_to(0x7BEF));
}

TEST_F(GLClear, NothingIsClearedWithoutASurface) {
  // A second target keeps the context once the current one is gone.
  std::vector<uint16_t> frame(40 * 30, 0x5A5A);
  uint16_t* buffers[1] = {frame.data()};
  // The second target is never made current; it only keeps the context alive once the first target
  // is deleted.
  RenderTarget* other = glCreateRenderTarget(40, 30, buffers, 1);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(gl_current_context, c);
  glDeleteRenderTarget(target);  // held the current surface
  target = nullptr;
  // With the current target deleted, the context has no surface, so the clear below has nothing to
  // write to, and the other target's frame must keep its fill.
  ASSERT_EQ(c->zb, nullptr);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  EXPECT_EQ(frame, std::vector<uint16_t>(40 * 30, 0x5A5A));
  glDeleteRenderTarget(other);
}

}  // namespace
