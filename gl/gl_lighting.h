// Lighting state of the GL context: the 16 lights, the front and back materials and the cache
// of specular power tables. The lighting ops and the per-vertex shading work on these.
#pragma once

#include <cstdint>

#include "gl/sll_matrix.h"

// Lights of a context (GL_LIGHT0 to GL_LIGHT0 + 15).
constexpr int32_t GL_MAX_LIGHT_COUNT = 16;
// Steps of a specular table (1025 entries).
constexpr int32_t SPECULAR_TABLE_SIZE = 1024;
// Specular tables kept at most.
constexpr int32_t SPECULAR_TABLE_MAX = 8;

struct GLLightState {
  SllVec4 ambient;
  SllVec4 diffuse;
  SllVec4 specular;
  // Position in eye coordinates; w = 0 is a directional light.
  SllVec4 position;
  // Spot direction as set (not transformed).
  SllVec3 spot_direction;
  sll spot_exponent;
  // Cut-off angle in degrees; 180 = no spot.
  sll spot_cutoff;
  // Constant, linear and quadratic attenuation.
  sll attenuation[3];
  // Cosine of the cut-off, computed when the cut-off is set.
  sll spot_cos_cutoff;
  SllVec3 spot_direction_unit;
  // Normalised direction of a directional light.
  SllVec3 direction_unit;
  // 1 while the light is in the enabled list.
  int32_t enabled;
  GLLightState* next_enabled;
  GLLightState* prev_enabled;
};

struct GLMaterialState {
  SllVec4 emission;
  SllVec4 ambient;
  SllVec4 diffuse;
  SllVec4 specular;
  sll shininess;
  // The key of the specular table for this shininess.
  int32_t shininess_key;
};

// Precomputed powers for one quantised shininess (one upper-memory allocation).
struct GLSpecularTable {
  int32_t shininess_key;
  // Value of the use counter at the table's last use.
  int32_t last_use;
  // Entry i = (i x step) to the power of the shininess, step one raw unit below 1/1024.
  sll values[SPECULAR_TABLE_SIZE + 1];
  GLSpecularTable* next;
};

struct GLContext;

// Links light n (0 to 15) into the head of the enabled list (on nonzero) or out of it;
// enabling an enabled light or disabling a disabled one changes nothing.
void glEnableLight(GLContext* c, int32_t n, int32_t on);
