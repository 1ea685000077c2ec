// The scene's lights: the eight GL lights and the one software special light.
#include <GL/gl.h>

#include "engine3d/rainbows3d.h"
#include "engine3d/scene_maths.h"

namespace {

// Lights of the scene; a light number is taken modulo this.
constexpr int32_t kSceneLights = 8;
// The colour and size of a light's debug point, the colour and width of its direction line
// and the line's length.
constexpr uint32_t kLightPointColour = 0x80C8FF;
constexpr float kLightPointSize = 40.0f;
constexpr uint32_t kLightLineColour = 0x6CAAE1;
constexpr float kLightLineWidth = 3.0f;
constexpr float kLightLineLength = 500.0f;

constexpr float kBlackSpecular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr float kEyeLightPosition[4] = {0.0f, 0.0f, 1.0f, 0.0f};

}  // namespace

void Rainbows3D::SetLight(int32_t n, uint32_t colour, float px, float py, float pz, float dx,
                          float dy, float dz, float cutoff, int32_t debug) {
  // A negative cut-off (or one that is not a number) switches the light off instead of
  // reaching the GL's range check.
  if (!(cutoff >= 0.0f)) cutoff = 0.0f;
  const Float3 c = colour_components(colour);
  const float r = c.x, g = c.y, b = c.z;

  if (n < 0) {
    special_light_position[0] = px;
    special_light_position[1] = py;
    special_light_position[2] = pz;
    special_light_color[0] = r;
    special_light_color[1] = g;
    special_light_color[2] = b;
    special_light_on = cutoff != 0.0f ? 1 : 0;
    if (n == -1) {
      special_light_mode = kSpecialLightBump;
    } else if (n == -3) {
      special_light_mode = kSpecialLightNormalsOnly;
      SetStateFlag(special_light_on);
    } else {
      special_light_mode = kSpecialLightRamp;
    }
    return;
  }

  const int32_t index = n % kSceneLights;
  const GLenum light = GL_LIGHT0 + static_cast<GLenum>(index);
  const uint8_t bit = static_cast<uint8_t>(1u << index);
  if (cutoff == 0.0f) {
    glDisable(light);
    light_mask = static_cast<uint8_t>(light_mask & ~bit);
    if (light_mask == 0) glDisable(GL_LIGHTING);
    return;
  }

  const float position[4] = {px, py, pz, 1.0f};
  const float diffuse[4] = {r, g, b, 1.0f};
  glEnable(GL_LIGHTING);
  glEnable(light);
  light_mask = static_cast<uint8_t>(light_mask | bit);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);

  if (px == 0.0f && py == 0.0f && pz == 0.0f && dx == 0.0f && dy == 0.0f && dz == 0.0f) {
    // At the eye, shining along the view direction, whatever the modelview matrix is now.
    glPushMatrix();
    glLoadIdentity();
    glLightfv(light, GL_POSITION, kEyeLightPosition);
    glPopMatrix();
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, kBlackSpecular);
    glLightf(light, GL_SPOT_CUTOFF, 180.0f);
    return;
  }

  Float3 direction{dx, dy, dz};
  if (cutoff == 180.0f) {
    // Directional: the position is the direction towards the light.
    glLightf(light, GL_SPOT_CUTOFF, 180.0f);
    direction = normalise_checked(Float3{-dx, -dy, -dz});
    const float towards[4] = {direction.x, direction.y, direction.z, 0.0f};
    glLightfv(light, GL_POSITION, towards);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, kBlackSpecular);
  } else if (cutoff > 90.0f) {
    glLightf(light, GL_SPOT_CUTOFF, 180.0f);
    glLightfv(light, GL_POSITION, position);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, diffuse);
  } else {
    glLightf(light, GL_SPOT_CUTOFF, cutoff);
    direction = normalise_checked(direction);
    const float spot[4] = {direction.x, direction.y, direction.z, 0.0f};
    glLightfv(light, GL_POSITION, position);
    glLightfv(light, GL_SPOT_DIRECTION, spot);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, diffuse);
  }

  if (debug != 0) {
    const Float3 at{px, py, pz};
    DrawPoint(at, kLightPointColour, kLightPointSize);
    if (cutoff <= 90.0f) {
      const Float3 unit = normalise_checked(direction);
      const Float3 end{px + kLightLineLength * unit.x, py + kLightLineLength * unit.y,
                       pz + kLightLineLength * unit.z};
      DrawLine(at, end, kLightLineColour, kLightLineWidth);
    }
  }
}

void Rainbows3D::SetDefaultLight(int32_t n, uint32_t colour) {
  SetLight(n, colour, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 180.0f, 1);
}
