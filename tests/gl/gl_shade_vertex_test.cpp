// Per-vertex lighting on hand-built vertices: the worked figures (light-model ambient,
// directional diffuse by angle, two-sided lighting, attenuation, spot cones, specular with
// shininess 0), the enabled list, far lights, and random scenes against a model of the
// lighting equation computed here in double precision.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "gl/gl_lighting.h"
#include "gl/gl_vertex.h"
#include "tests/gl/gl_test_support.h"

namespace {

using GLShadeVertex = gl_test::ContextTest;

double value_of(sll a) { return std::ldexp(static_cast<double>(a), -32); }
sll raw_of(double v) { return static_cast<sll>(std::ldexp(v, 32)); }

// A vertex at eye position e with normal n, both given in units.
GLPipelineVertex vertex(double ex, double ey, double ez, double nx, double ny, double nz) {
  GLPipelineVertex v = {};
  v.eye_pos = glVec4Make(raw_of(ex), raw_of(ey), raw_of(ez), SLL_ONE);
  v.normal = glVec3Make(raw_of(nx), raw_of(ny), raw_of(nz));
  return v;
}

void set_light(GLenum light, GLenum parameter, float a, float b, float c, float d) {
  const float v[4] = {a, b, c, d};
  glLightfv(light, parameter, v);
}

// The vertex's colour after shading, in units.
std::vector<double> shade(GLContext* c, GLPipelineVertex v) {
  glShadeVertex(c, &v);
  return {value_of(v.color.x), value_of(v.color.y), value_of(v.color.z), value_of(v.color.w)};
}

void expect_grey(const std::vector<double>& color, double level, const char* what) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(color[k], level, 1e-7) << what << " component " << k;
  EXPECT_EQ(color[3], 1.0) << what;
}

TEST_F(GLShadeVertex, NoLightGivesEmissionPlusAmbientAndDiffuseAlpha) {
  // 0.2 x 0.2 of the defaults.
  expect_grey(shade(c, vertex(1, 2, 3, 0, 0, 1)), 0.04, "defaults");
  const float emission[4] = {0.5f, 0.25f, 0.0f, 1.0f};
  glMaterialfv(GL_FRONT, GL_EMISSION, emission);
  const float ambient[4] = {1.0f, 0.5f, 0.25f, 1.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  const std::vector<double> lit = shade(c, vertex(0, 0, 0, 0, 0, 1));
  EXPECT_NEAR(lit[0], 0.7, 1e-7);
  EXPECT_NEAR(lit[1], 0.35, 1e-7);
  EXPECT_NEAR(lit[2], 0.05, 1e-7);
  // Alpha is the front diffuse alpha clamped to 0..1; the back material is never used.
  const struct {
    float alpha;
    double expected;
  } alphas[] = {{0.25f, 0.25}, {1.5f, 1.0}, {-0.5f, 0.0}};
  for (const auto& a : alphas) {
    const float diffuse[4] = {0.8f, 0.8f, 0.8f, a.alpha};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_EQ(shade(c, vertex(0, 0, 0, 0, 0, 1))[3], a.expected) << a.alpha;
  }
  const float back[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  glMaterialfv(GL_BACK, GL_EMISSION, back);
  EXPECT_NEAR(shade(c, vertex(0, 0, 0, 0, 0, 1))[0], 0.7, 1e-7);
}

TEST_F(GLShadeVertex, DirectionalDiffuseFollowsTheAngle) {
  glEnable(GL_LIGHT0);  // the default light 0: directional along +z, diffuse 1
  const double s60 = std::sqrt(0.75);
  const struct {
    double nx, ny, nz;
    int two_sided;
    double expected;
    const char* what;
  } cases[] = {
      {0, 0, 1, 0, 0.84, "normal along the light"},
      {s60, 0, 0.5, 0, 0.44, "normal at 60 degrees: half the diffuse term"},
      {0, 0, -1, 0, 0.04, "normal away: ambient terms only"},
      {0, 0, -1, 1, 0.84, "two-sided: full diffuse with the front material"},
      {1, 0, 0, 0, 0.04, "normal across the light"},
  };
  for (const auto& k : cases) {
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, k.two_sided);
    expect_grey(shade(c, vertex(0, 0, 0, k.nx, k.ny, k.nz)), k.expected, k.what);
  }
}

// The shading keeps the half vector's length with the light; whatever it met before, every
// colour has the bits of a shading that starts afresh.
TEST_F(GLShadeVertex, KeptHalfVectorLengthsNeverGoStale) {
  glEnable(GL_LIGHT0);
  set_light(GL_LIGHT0, GL_DIFFUSE, 0.2f, 0.2f, 0.2f, 1);
  set_light(GL_LIGHT0, GL_SPECULAR, 0.5f, 0.5f, 0.5f, 1);
  const float specular[4] = {0.9f, 0.7f, 0.5f, 1.0f};
  glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT, GL_SHININESS, 10.0f);
  const struct {
    float x, y, z, w;
    int local_viewer;
  } states[] = {{0.2f, 0.5f, 1.0f, 0.0f, 0},  {0.2f, 0.5f, 1.0f, 0.0f, 0},
                {-0.6f, 0.1f, 0.8f, 0.0f, 0}, {-0.6f, 0.1f, 0.8f, 0.0f, 1},
                {1.0f, 2.0f, 3.0f, 1.0f, 0},  {0.2f, 0.5f, 1.0f, 0.0f, 0}};
  const GLPipelineVertex vertices[2] = {vertex(0.5, -1, -3, 0.28, 0.0, 0.96),
                                        vertex(-1, 0.25, -2, 0.0, 0.6, 0.8)};
  for (const auto& k : states) {
    set_light(GL_LIGHT0, GL_POSITION, k.x, k.y, k.z, k.w);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, k.local_viewer);
    for (const GLPipelineVertex& v : vertices) {
      GLPipelineVertex kept = v, fresh = v;
      glShadeVertex(c, &kept);
      for (GLLightState& l : c->lights) l.half_vector_valid = 0;
      glShadeVertex(c, &fresh);
      EXPECT_EQ(kept.color.x, fresh.color.x);
      EXPECT_EQ(kept.color.y, fresh.color.y);
      EXPECT_EQ(kept.color.z, fresh.color.z);
      EXPECT_LT(fresh.color.x, SLL_ONE) << "no component saturates";
    }
  }
}

TEST_F(GLShadeVertex, AttenuationScalesTheWholeContribution) {
  glEnable(GL_LIGHT0);
  set_light(GL_LIGHT0, GL_POSITION, 0, 0, 5, 1);
  set_light(GL_LIGHT0, GL_AMBIENT, 0.5f, 0.5f, 0.5f, 1);
  // The light's own terms: ambient 0.5 x 0.2 and diffuse 1 x 0.8 at distance 5.
  const double own = 0.1 + 0.8;
  const struct {
    float a0, a1, a2;
    double factor;
  } cases[] = {{1, 0, 0, 1.0}, {0, 1, 0, 0.2}, {1, 0.5f, 0.25f, 1 / (1 + 2.5 + 6.25)}};
  for (const auto& k : cases) {
    glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, k.a0);
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, k.a1);
    glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, k.a2);
    expect_grey(shade(c, vertex(0, 0, 0, 0, 0, 1)), 0.04 + own * k.factor, "attenuation");
  }
}

TEST_F(GLShadeVertex, SpotConesLightInsideAndNothingOutside) {
  glEnable(GL_LIGHT0);
  set_light(GL_LIGHT0, GL_POSITION, 0, 5, 0, 1);
  set_light(GL_LIGHT0, GL_AMBIENT, 0.5f, 0.5f, 0.5f, 1);
  set_light(GL_LIGHT0, GL_SPOT_DIRECTION, 0, -1, 0, 0);
  glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 45.0f);
  const double lit = 0.04 + 0.1 + 0.8;
  // Straight below the light, on its axis.
  expect_grey(shade(c, vertex(0, 0, 0, 0, 1, 0)), lit, "on the axis");
  // 50 degrees off the axis: not even the light's ambient term.
  const double x = 5 * std::tan(50 * M_PI / 180);
  expect_grey(shade(c, vertex(x, 0, 0, 0, 1, 0)), 0.04, "50 degrees off");
  // 40 degrees off: inside, diffuse by the angle to the normal.
  const double x40 = 5 * std::tan(40 * M_PI / 180);
  expect_grey(shade(c, vertex(x40, 0, 0, 0, 1, 0)), 0.04 + 0.1 + 0.8 * std::cos(40 * M_PI / 180),
              "40 degrees off");
  // A spot pointing away lights nothing, unless lighting is two-sided.
  set_light(GL_LIGHT0, GL_SPOT_DIRECTION, 0, 1, 0, 0);
  expect_grey(shade(c, vertex(0, 0, 0, 0, 1, 0)), 0.04, "pointing away");
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
  expect_grey(shade(c, vertex(0, 0, 0, 0, 1, 0)), lit, "pointing away, two-sided");
  // The exponent narrows the light: cos(40 degrees)^2 on top of the diffuse angle.
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
  set_light(GL_LIGHT0, GL_SPOT_DIRECTION, 0, -1, 0, 0);
  glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 2.0f);
  const double cos40 = std::cos(40 * M_PI / 180);
  expect_grey(shade(c, vertex(x40, 0, 0, 0, 1, 0)), 0.04 + (0.1 + 0.8 * cos40) * cos40 * cos40,
              "exponent 2");
}

TEST_F(GLShadeVertex, ShininessZeroGivesTheFullSpecularTerm) {
  glEnable(GL_LIGHT0);
  set_light(GL_LIGHT0, GL_DIFFUSE, 0, 0, 0, 1);
  // The default material specular (0, 0, 0) adds nothing.
  expect_grey(shade(c, vertex(0, 0, 0, 0, 0, 1)), 0.04, "default specular");
  const float specular[4] = {0.5f, 0.25f, 0.125f, 1.0f};
  glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  set_light(GL_LIGHT0, GL_SPECULAR, 1.0f, 1.0f, 0.5f, 1);
  // Whatever the half-vector's angle, as long as it faces the normal.
  for (const double angle : {0.0, 30.0, 80.0}) {
    const double r = angle * M_PI / 180;
    const std::vector<double> color = shade(c, vertex(0, 0, 0, std::sin(r), 0, std::cos(r)));
    EXPECT_NEAR(color[0], 0.04 + 0.5, 1e-7) << angle;
    EXPECT_NEAR(color[1], 0.04 + 0.25, 1e-7) << angle;
    EXPECT_NEAR(color[2], 0.04 + 0.0625, 1e-7) << angle;
  }
  EXPECT_EQ(c->spec_table_count, 1);
  EXPECT_EQ(c->spec_tables->shininess_key, 0);
}

TEST_F(GLShadeVertex, EveryEnabledLightAddsAndADisabledOneNot) {
  set_light(GL_LIGHT0, GL_DIFFUSE, 0.25f, 0.25f, 0.25f, 1);
  set_light(GL_LIGHT1, GL_DIFFUSE, 0.5f, 0.5f, 0.5f, 1);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHT1);
  expect_grey(shade(c, vertex(0, 0, 0, 0, 0, 1)), 0.04 + 0.8 * 0.75, "both");
  glDisable(GL_LIGHT0);
  expect_grey(shade(c, vertex(0, 0, 0, 0, 0, 1)), 0.04 + 0.8 * 0.5, "light 1 alone");
  // Sums past 1 are clamped.
  set_light(GL_LIGHT1, GL_DIFFUSE, 4, 4, 4, 1);
  expect_grey(shade(c, vertex(0, 0, 0, 0, 0, 1)), 1.0, "clamped");
}

// Lights far away: the squared distance is formed on shifted components, so a light 20000
// units off still lights by its real distance and direction.
TEST_F(GLShadeVertex, FarLightsKeepTheirDistance) {
  glEnable(GL_LIGHT0);
  glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 0.0f);
  glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 1.0f);
  for (const float d : {20000.0f, 30000.0f, 1e6f}) {
    set_light(GL_LIGHT0, GL_POSITION, d, 0, 0, 1);
    const double distance = value_of(sllFromFloat(d));
    expect_grey(shade(c, vertex(0, 0, 0, 1, 0, 0)), 0.04 + 0.8 / distance, "far");
  }
}

TEST_F(GLShadeVertex, HugeAndNotANumberInputsGiveAColor) {
  const float nan = std::nanf("");
  const float huge = 3e38f;
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHT1);
  set_light(GL_LIGHT1, GL_POSITION, huge, -huge, nan, 1);
  set_light(GL_LIGHT1, GL_SPOT_DIRECTION, huge, huge, huge, 0);
  glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 90.0f);
  glLightf(GL_LIGHT1, GL_SPOT_EXPONENT, huge);
  glLightf(GL_LIGHT1, GL_QUADRATIC_ATTENUATION, huge);
  set_light(GL_LIGHT0, GL_SPECULAR, huge, nan, -huge, 1);
  const float specular[4] = {huge, huge, huge, huge};
  glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT, GL_SHININESS, huge);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
  const sll extremes[] = {INT64_MAX, INT64_MIN, 0, 1, -1};
  for (sll e : extremes) {
    for (sll n : extremes) {
      GLPipelineVertex v = {};
      v.eye_pos = glVec4Make(e, sllNeg(e), e, SLL_ONE);
      v.normal = glVec3Make(n, n, sllNeg(n));
      glShadeVertex(c, &v);
      for (int k = 0; k < 4; ++k) {
        EXPECT_GE(v.color[k], 0);
        EXPECT_LE(v.color[k], SLL_ONE);
      }
    }
  }
}

// A light from nearly behind the viewer makes the half-vector short; with a huge normal, the
// cosine divided by that length passes the largest value and wraps. The table is still read
// within its 1025 entries.
TEST_F(GLShadeVertex, HugeNormalsReadTheSpecularTableWithinItsEnds) {
  glEnable(GL_LIGHT0);
  set_light(GL_LIGHT0, GL_POSITION, 1.0f, 1.0f, -1.8f, 0.0f);
  const float specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT, GL_SHININESS, 10.0f);
  const sll big = INT64_MAX, half = INT64_MAX / 2;
  const SllVec3 normals[] = {glVec3Make(big, big, 0), glVec3Make(big, half, 0),
                             glVec3Make(half, big, 0), glVec3Make(big, big, sllFromInt(-4))};
  for (const SllVec3& n : normals) {
    GLPipelineVertex v = {};
    v.eye_pos = glVec4Make(0, 0, 0, SLL_ONE);
    v.normal = n;
    glShadeVertex(c, &v);
    for (int k = 0; k < 4; ++k) {
      EXPECT_GE(v.color[k], 0);
      EXPECT_LE(v.color[k], SLL_ONE);
    }
  }
}

// The lighting equation in double precision, from the light and material values as stored.
// A case is ambiguous when a comparison of the equation lies too close to call for fixed point
// (a cone edge, a cosine near 0, a specular index on a step): such cases are not compared.
struct Model {
  const GLContext* c;
  bool ambiguous = false;

  static double v(sll a) { return value_of(a); }

  void near_edge(double value, double edge, double margin) {
    if (std::fabs(value - edge) < margin) ambiguous = true;
  }

  double facing(double cosine) const {
    return c->light_model_two_sided && cosine < 0 ? -cosine : cosine;
  }

  std::vector<double> color(const GLPipelineVertex& vx) {
    const GLMaterialState& m = c->materials[0];
    const double n[3] = {v(vx.normal.x), v(vx.normal.y), v(vx.normal.z)};
    const double e[3] = {v(vx.eye_pos.x), v(vx.eye_pos.y), v(vx.eye_pos.z)};
    double out[3];
    for (int k = 0; k < 3; ++k) {
      out[k] = v(m.emission[k]) + v(m.ambient[k]) * v(c->light_model_ambient[k]);
    }
    for (const GLLightState* l = c->enabled_lights; l != nullptr; l = l->next_enabled) {
      double lit[3], d[3], att = 1;
      for (int k = 0; k < 3; ++k) lit[k] = v(l->ambient[k]) * v(m.ambient[k]);
      if (l->position.w == 0) {
        const double len = std::hypot(v(l->position.x), v(l->position.y), v(l->position.z));
        for (int k = 0; k < 3; ++k) d[k] = v(l->position[k]) / len;
      } else {
        for (int k = 0; k < 3; ++k) d[k] = v(l->position[k]) - e[k];
        const double dist = std::hypot(d[0], d[1], d[2]);
        for (double& x : d) x /= dist;
        att = 1 / (v(l->attenuation[0]) + dist * v(l->attenuation[1]) +
                   dist * dist * v(l->attenuation[2]));
      }
      const double raw_cosine = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
      near_edge(raw_cosine, 0, 1e-6);
      const double cosine = facing(raw_cosine);
      if (cosine > 0) {
        for (int k = 0; k < 3; ++k) lit[k] += cosine * v(l->diffuse[k]) * v(m.diffuse[k]);
        if (l->spot_cutoff != sllFromInt(180)) {
          const double sl =
              std::hypot(v(l->spot_direction.x), v(l->spot_direction.y), v(l->spot_direction.z));
          double ds = 0;
          for (int k = 0; k < 3; ++k) ds -= d[k] * v(l->spot_direction[k]) / sl;
          near_edge(ds, 0, 1e-6);
          ds = facing(ds);
          const double edge = std::cos(v(l->spot_cutoff) * M_PI / 180);
          near_edge(ds, edge, 1e-6);
          if (ds < edge) continue;
          if (v(l->spot_exponent) > 0) att *= std::pow(ds, v(l->spot_exponent));
        }
        double s[3];
        if (c->light_model_local_viewer) {
          const double el = std::hypot(e[0], e[1], e[2]);
          for (int k = 0; k < 3; ++k) s[k] = d[k] - e[k] / el;
        } else {
          s[0] = d[0];
          s[1] = d[1];
          s[2] = d[2] + 1;
        }
        const double raw_half = n[0] * s[0] + n[1] * s[1] + n[2] * s[2];
        near_edge(raw_half, 0, 1e-6);
        const double half = facing(raw_half);
        if (half > 0) {
          const double cos_half = half / std::hypot(s[0], s[1], s[2]);
          // The table's step is one raw unit below 1/1024.
          const double scaled = cos_half * 1024;
          if (std::fabs(scaled - std::round(scaled)) < 1e-4) ambiguous = true;
          const double i = std::min(std::floor(scaled), 1024.0);
          const double step = std::ldexp(double{0x3FFFFF}, -32);
          const double factor = m.shininess == 0 ? 1 : std::pow(i * step, v(m.shininess));
          for (int k = 0; k < 3; ++k) lit[k] += factor * v(l->specular[k]) * v(m.specular[k]);
        }
      }
      for (int k = 0; k < 3; ++k) out[k] += att * lit[k];
    }
    std::vector<double> result;
    for (double x : out) result.push_back(std::min(1.0, std::max(0.0, x)));
    result.push_back(std::min(1.0, std::max(0.0, v(m.diffuse.w))));
    return result;
  }
};

TEST_F(GLShadeVertex, RandomScenesFollowTheModel) {
  std::mt19937 random(2024);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_real_distribution<float> signed_unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> coordinate(-8.0f, 8.0f);
  auto color = [&](GLenum light, GLenum parameter) {
    set_light(light, parameter, unit(random), unit(random), unit(random), 1.0f);
  };
  int compared = 0;
  for (int scene = 0; scene < 60; ++scene) {
    // Three lights: directional, positional with attenuation, spot with an exponent.
    for (int n = 0; n < 3; ++n) {
      const GLenum light = GL_LIGHT0 + scene % 5 + n;
      glEnable(light);
      color(light, GL_AMBIENT);
      color(light, GL_DIFFUSE);
      color(light, GL_SPECULAR);
      set_light(light, GL_POSITION, coordinate(random), coordinate(random), coordinate(random),
                n == 0 ? 0.0f : 1.0f);
      glLightf(light, GL_CONSTANT_ATTENUATION, 0.5f + unit(random));
      glLightf(light, GL_LINEAR_ATTENUATION, unit(random) * 0.2f);
      glLightf(light, GL_QUADRATIC_ATTENUATION, unit(random) * 0.05f);
      set_light(light, GL_SPOT_DIRECTION, signed_unit(random), signed_unit(random),
                signed_unit(random), 0.0f);
      glLightf(light, GL_SPOT_CUTOFF, n == 2 ? 20.0f + 70.0f * unit(random) : 180.0f);
      glLightf(light, GL_SPOT_EXPONENT, n == 2 ? 8.0f * unit(random) : 0.0f);
    }
    for (GLenum parameter : {GL_EMISSION, GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR}) {
      const float m[4] = {unit(random) * 0.5f, unit(random) * 0.5f, unit(random) * 0.5f,
                          unit(random)};
      glMaterialfv(GL_FRONT, parameter, m);
    }
    glMaterialf(GL_FRONT, GL_SHININESS, scene % 4 == 0 ? 0.0f : 128.0f * unit(random));
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, scene % 3 == 0);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, scene % 2 == 0);

    for (int k = 0; k < 40; ++k) {
      float n[3] = {signed_unit(random), signed_unit(random), signed_unit(random)};
      const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      if (length < 0.1f) continue;
      GLPipelineVertex vx = vertex(coordinate(random), coordinate(random), coordinate(random),
                                   n[0] / length, n[1] / length, n[2] / length);
      Model model{c};
      const std::vector<double> expected = model.color(vx);
      if (model.ambiguous) continue;
      const std::vector<double> got = shade(c, vx);
      for (int j = 0; j < 4; ++j) {
        ASSERT_NEAR(got[j], expected[j], 1e-7)
            << "scene " << scene << " vertex " << k << " component " << j;
      }
      ++compared;
    }
    for (int n = 0; n < 3; ++n) glDisable(GL_LIGHT0 + scene % 5 + n);
  }
  // Nearly all cases are clear-cut.
  EXPECT_GT(compared, 60 * 40 * 8 / 10);
}

}  // namespace
