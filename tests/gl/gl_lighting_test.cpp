// The light, material, colour-material and light-model ops through their entry points: what
// each parameter stores, the shininess keys, positions frozen in eye space, spot cut-off
// cosines, material ops replayed from a list, and the failed checks.
#include "gl/gl_lighting.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "gl/gl_assert.h"
#include "tests/gl/gl_test_support.h"

namespace {

using GLLighting = gl_test::ContextTest;

// The raw value counts 2^-32 steps, matching the 32-bit shift in the checked cut-off expression,
// so ldexp by -32 gives the exact number: SLL_ONE / 2 reads as 0.5.
long double value_of(sll a) { return std::ldexp(static_cast<long double>(a), -32); }

// Builds the vector an entry point should store for four floats, using the same sllFromFloat
// conversion, so the comparisons need no hand-written raw values.
SllVec4 from_floats(const float* v) {
  return glVec4Make(sllFromFloat(v[0]), sllFromFloat(v[1]), sllFromFloat(v[2]), sllFromFloat(v[3]));
}

// Compares every byte, so the vectors must match exactly in raw units, with no tolerance.
bool same(const SllVec4& a, const SllVec4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same(const SllVec3& a, const SllVec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Copies n bytes so a whole context can be kept and compared after calls that must change nothing.
std::vector<uint8_t> bytes_of(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  return std::vector<uint8_t>(b, b + n);
}

TEST_F(GLLighting, MaterialColorsGoToTheirFace) {
  const float v[4] = {0.25f, 0.5f, 0.75f, 0.125f};
  const struct {
    GLenum parameter;
    SllVec4 GLMaterialState::*field;
  } colors[] = {{GL_EMISSION, &GLMaterialState::emission},
                {GL_AMBIENT, &GLMaterialState::ambient},
                {GL_DIFFUSE, &GLMaterialState::diffuse},
                {GL_SPECULAR, &GLMaterialState::specular}};
  // Taken once from the front face and written back to both faces before each parameter, so one
  // parameter's write cannot show up in the next one's checks.
  const GLMaterialState defaults = c->materials[0];
  for (const auto& k : colors) {
    // Front only, then back only (glMaterialf's unchecked face counts as the back).
    c->materials[0] = c->materials[1] = defaults;
    glMaterialfv(GL_FRONT, k.parameter, v);
    EXPECT_TRUE(same(c->materials[0].*k.field, from_floats(v))) << k.parameter;
    EXPECT_TRUE(same(c->materials[1].*k.field, defaults.*k.field)) << k.parameter;
    c->materials[0] = defaults;
    glMaterialfv(GL_BACK, k.parameter, v);
    EXPECT_TRUE(same(c->materials[1].*k.field, from_floats(v))) << k.parameter;
    EXPECT_TRUE(same(c->materials[0].*k.field, defaults.*k.field)) << k.parameter;
    c->materials[1] = defaults;
    glMaterialf(0x1234, k.parameter, 0.5f);
    // glMaterialf gives one value, so only the first component is checked: 0.5 must become SLL_ONE
    // / 2 on the back face while the front keeps its default.
    EXPECT_EQ((c->materials[1].*k.field).x, SLL_ONE / 2) << k.parameter;
    EXPECT_EQ((c->materials[0].*k.field).x, (defaults.*k.field).x) << k.parameter;
  }
  // Ambient and diffuse together, on both faces.
  c->materials[0] = c->materials[1] = defaults;
  // The combined parameter writes both colours on both faces; the loop also checks that emission
  // and specular keep their defaults.
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, v);
  for (const GLMaterialState& m : c->materials) {
    EXPECT_TRUE(same(m.ambient, from_floats(v)));
    EXPECT_TRUE(same(m.diffuse, from_floats(v)));
    EXPECT_TRUE(same(m.emission, defaults.emission));
    EXPECT_TRUE(same(m.specular, defaults.specular));
  }
}

TEST_F(GLLighting, ShininessKeysCountEighthsOneLowOnExactEighths) {
  // Each key counts whole eighths, floor(8 s), one less when 8 s is whole, and never below 0: 10
  // gives 80 and so 79, 10.05 gives 80.4 and so 80, 128 gives 1023, 0 stays 0.
  const struct {
    float shininess;
    int32_t key;
  } cases[] = {{10.0f, 79}, {10.05f, 80}, {10.1f, 80}, {128.0f, 1023}, {0.0f, 0},
               {1.0f, 7},   {0.1f, 0},    {0.2f, 1},   {64.0625f, 512}};
  for (const auto& k : cases) {
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, k.shininess);
    for (const GLMaterialState& m : c->materials) {
      EXPECT_EQ(m.shininess_key, k.key) << k.shininess;
      // Besides the key, the shininess itself is kept as given, not rounded to eighths.
      EXPECT_EQ(m.shininess, sllFromFloat(k.shininess)) << k.shininess;
    }
  }
}

TEST_F(GLLighting, MaterialOpFromAListSetsBothFacesOnEveryCall) {
  const float diffuse[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  // GL_COMPILE records the op without running it, which the next check relies on: the diffuse
  // colour must still differ from the one in the list.
  glNewList(1, GL_COMPILE);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glEndList();
  EXPECT_FALSE(same(c->materials[0].diffuse, from_floats(diffuse)));
  for (int call = 0; call < 2; ++call) {
    // Both faces are zeroed before each call, so the second call proves the replayed op writes
    // again rather than leaving the first call's values.
    c->materials[0].diffuse = c->materials[1].diffuse = glVec4Make(0, 0, 0, 0);
    glCallList(1);
    EXPECT_TRUE(same(c->materials[0].diffuse, from_floats(diffuse))) << call;
    EXPECT_TRUE(same(c->materials[1].diffuse, from_floats(diffuse))) << call;
  }
}

TEST_F(GLLighting, ColorMaterialStoresFaceAndParameterUnchecked) {
  EXPECT_EQ(c->color_material_face, GL_FRONT_AND_BACK);
  EXPECT_EQ(c->color_material_param, GL_AMBIENT_AND_DIFFUSE);
  glColorMaterial(GL_BACK, GL_SPECULAR);
  EXPECT_EQ(c->color_material_face, GL_BACK);
  EXPECT_EQ(c->color_material_param, GL_SPECULAR);
  // Neither 7 nor 8 is a valid face or parameter, yet both are stored as given.
  glColorMaterial(7, 8);
  EXPECT_EQ(c->color_material_face, 7);
  EXPECT_EQ(c->color_material_param, 8);
}

TEST_F(GLLighting, LightColorsAttenuationAndExponentAreStored) {
  // The values 2 and -1 lie outside 0 to 1 and must be stored as they are.
  const float v[4] = {0.5f, 0.25f, 2.0f, -1.0f};
  GLLightState& l = c->lights[3];
  glLightfv(GL_LIGHT0 + 3, GL_AMBIENT, v);
  EXPECT_TRUE(same(l.ambient, from_floats(v)));
  glLightfv(GL_LIGHT0 + 3, GL_DIFFUSE, v);
  EXPECT_TRUE(same(l.diffuse, from_floats(v)));
  glLightfv(GL_LIGHT0 + 3, GL_SPECULAR, v);
  EXPECT_TRUE(same(l.specular, from_floats(v)));
  glLightf(GL_LIGHT0 + 3, GL_CONSTANT_ATTENUATION, 2.0f);
  glLightf(GL_LIGHT0 + 3, GL_LINEAR_ATTENUATION, 0.5f);
  glLightf(GL_LIGHT0 + 3, GL_QUADRATIC_ATTENUATION, 0.25f);
  EXPECT_EQ(l.attenuation[0], SLL_TWO);
  EXPECT_EQ(l.attenuation[1], SLL_ONE / 2);
  EXPECT_EQ(l.attenuation[2], SLL_ONE / 4);
  glLightf(GL_LIGHT0 + 3, GL_SPOT_EXPONENT, 12.0f);
  EXPECT_EQ(l.spot_exponent, sllFromInt(12));
  // The other lights keep their defaults.
  EXPECT_EQ(c->lights[2].ambient.x, 0);
  EXPECT_EQ(c->lights[4].attenuation[0], SLL_ONE);
}

TEST_F(GLLighting, PositionIsFrozenInEyeSpaceAndDirectionsAreUnits) {
  glTranslatef(1.0f, 2.0f, 3.0f);
  glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
  // Kept after the translate and rotate, so the expected position is this matrix times the given
  // point.
  const SllMat4 modelview = *c->matrix_stack_ptr[0];
  GLLightState& l = c->lights[0];

  // A positional light: transformed, its direction unit untouched.
  const float positional[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, positional);
  SllVec4 expected;
  const SllVec4 given = from_floats(positional);
  glMat4MulVec4(&expected, &modelview, &given);
  EXPECT_TRUE(same(l.position, expected));
  // The turn about z takes (1, 0, 0) to (0, 1, 0), and the translation adds (1, 2, 3), giving x 1
  // and y 3.
  EXPECT_NEAR(value_of(l.position.x), 1.0L, 1e-7);
  EXPECT_NEAR(value_of(l.position.y), 3.0L, 1e-7);
  EXPECT_TRUE(same(l.direction_unit, glVec3Make(0, 0, SLL_ONE)));

  // A directional light: its direction rotated (not translated) and normalised.
  const float directional[4] = {3.0f, 0.0f, 4.0f, 0.0f};
  // The direction (3, 0, 4) turned about z becomes (0, 3, 4); divided by its length 5 it is (0,
  // 0.6, 0.8).
  glLightfv(GL_LIGHT0, GL_POSITION, directional);
  EXPECT_EQ(l.position.w, 0);
  EXPECT_NEAR(value_of(l.direction_unit.x), 0.0L, 1e-7);
  EXPECT_NEAR(value_of(l.direction_unit.y), 0.6L, 1e-7);
  EXPECT_NEAR(value_of(l.direction_unit.z), 0.8L, 1e-7);

  // Later matrix changes leave both as they were.
  const GLLightState frozen = l;
  glLoadIdentity();
  glScalef(5.0f, 5.0f, 5.0f);
  EXPECT_TRUE(same(l.position, frozen.position));
  EXPECT_TRUE(same(l.direction_unit, frozen.direction_unit));

  // The spot direction is never transformed; its unit is normalised, and zero stays zero.
  const float spot[4] = {0.0f, -2.0f, 0.0f, 0.0f};
  glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, spot);
  // The given vector is kept raw, (0, -2, 0), while the unit form has length 1.
  EXPECT_TRUE(same(l.spot_direction, glVec3Make(0, -SLL_TWO, 0)));
  EXPECT_NEAR(value_of(l.spot_direction_unit.y), -1.0L, 1e-7);
  const float zero[4] = {};
  // A zero vector has no direction; its unit stays zero instead of dividing by a zero length.
  glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, zero);
  EXPECT_TRUE(same(l.spot_direction_unit, glVec3Make(0, 0, 0)));
  glLightfv(GL_LIGHT0, GL_POSITION, zero);
  EXPECT_TRUE(same(l.direction_unit, glVec3Make(0, 0, 0)));
}

TEST_F(GLLighting, SpotCutoffKeepsItsCosine) {
  GLLightState& l = c->lights[1];
  const struct {
    float degrees;
    long double cosine;
  } cases[] = {{45.0f, std::sqrt(0.5L)}, {90.0f, 0.0L}, {0.0f, 1.0L}, {60.0f, 0.5L}};
  for (const auto& k : cases) {
    // The degrees are kept as given, and the cosine beside them, so 60 degrees stores a cosine of
    // 0.5.
    glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, k.degrees);
    EXPECT_EQ(l.spot_cutoff, sllFromFloat(k.degrees));
    EXPECT_NEAR(value_of(l.spot_cos_cutoff), k.cosine, 1e-7) << k.degrees;
  }
  // 180 turns the spot off and leaves the last cosine.
  const sll last = l.spot_cos_cutoff;
  glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 180.0f);
  EXPECT_EQ(l.spot_cutoff, sllFromInt(180));
  EXPECT_EQ(l.spot_cos_cutoff, last);
}

TEST_F(GLLighting, LightModelStoresIntegerPartsAndAmbient) {
  const struct {
    GLenum parameter;
    int32_t GLContext::*field;
  } switches[] = {{GL_LIGHT_MODEL_TWO_SIDE, &GLContext::light_model_two_sided},
                  {GL_LIGHT_MODEL_LOCAL_VIEWER, &GLContext::light_model_local_viewer}};
  for (const auto& k : switches) {
    glLightModeli(k.parameter, 1);
    EXPECT_EQ(c->*k.field, 1);
    // Reset to 0 before the float call, so a stored 1 shows the float path wrote it.
    glLightModeli(k.parameter, 0);
    glLightModelf(k.parameter, 1.0f);
    EXPECT_EQ(c->*k.field, 1);
    // The float is cut to its integer part: 2.75 stores 2 and 0.5 stores 0.
    glLightModelf(k.parameter, 2.75f);
    EXPECT_EQ(c->*k.field, 2);
    glLightModelf(k.parameter, 0.5f);
    EXPECT_EQ(c->*k.field, 0);
  }
  const float ambient[4] = {0.5f, 0.0f, 1.0f, 0.25f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  EXPECT_TRUE(same(c->light_model_ambient, from_floats(ambient)));

  // Any other parameter changes nothing at all.
  const std::vector<uint8_t> before = bytes_of(c, sizeof(GLContext));
  glLightModelfv(GL_SHININESS, ambient);
  glLightModeli(0, 1);
  EXPECT_EQ(bytes_of(c, sizeof(GLContext)), before);
}

TEST_F(GLLighting, FailedChecksEndTheProcess) {
  const float v[4] = {};
  const char* const kLight = "void glopLight(GLContext*, GLParam*)";
  const char* const kCutoff =
      "(a) == (tmp180) || ((a)>=((((sll) (0)) << 32)) && (a)<=((((sll) (90)) << 32)))";
  // Light numbers run from GL_LIGHT0 to GL_LIGHT0 + 15, so both + 16 and - 1 fail.
  const char* const kNumber = "light >= GL_LIGHT0 && light < GL_LIGHT0+16";
  struct Case {
    std::function<void()> call;
    const char* expression;
    int line;
    const char* function;
  } cases[] = {
      {[&] { glLightfv(GL_LIGHT0 + 16, GL_DIFFUSE, v); }, kNumber, 70, kLight},
      {[&] { glLightfv(GL_LIGHT0 - 1, GL_DIFFUSE, v); }, kNumber, 70, kLight},
      {[] { glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 90.5f); }, kCutoff, 107, kLight},
      {[] { glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, -1.0f); }, kCutoff, 107, kLight},
      {[] { glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 179.0f); }, kCutoff, 107, kLight},
      {[&] { glLightfv(GL_LIGHT0, GL_SHININESS, v); }, "0", 124, kLight},
      {[&] { glMaterialfv(GL_FRONT, GL_POSITION, v); }, "0", 52,
       "void glopMaterial(GLContext*, GLParam*)"},
  };
  for (const Case& k : cases) {
    // Each call runs in a child process, which must end by SIGABRT rather than exit, with its
    // error output exactly the assertion message built from expression, source, line and function.
    const gl_test::ChildEnd end = gl_test::run_in_child(k.call);
    EXPECT_FALSE(end.exited) << k.expression;
    EXPECT_EQ(end.status, SIGABRT) << k.expression;
    EXPECT_EQ(end.error_output,
              gl_test::assertion_message(k.expression, kSourceLight, k.line, k.function));
  }
}

}  // namespace
