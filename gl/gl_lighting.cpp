// The light, material, colour-material and light-model ops (see gl_lighting.h). They only
// store: a position is taken into eye space and the units and cut-off cosine are derived when
// set, so that shading a vertex reads ready values.
#include "gl/gl_lighting.h"

#include <GL/gl.h>

#include "gl/gl_assert.h"
#include "gl/gl_context.h"

namespace {

SllVec4 four_values(const GLParam* q) { return glVec4Make(q[0].f, q[1].f, q[2].f, q[3].f); }

// Shininess q / 128 in table steps of 1/1024: the integer part of (q x 1/128) x 1024.
int32_t shininess_key(sll q) {
  // Example: q = 128 gives 1 x 1024 = 1024, and q = 1 gives 8.
  return sllHigh(sllMul(sllMul(q, sllInverse(sllFromInt(128))), sllFromInt(1024)));
}

void set_material(GLMaterialState* m, uint32_t parameter, const GLParam* q) {
  switch (parameter) {
    case GL_EMISSION: m->emission = four_values(q); break;
    case GL_AMBIENT: m->ambient = four_values(q); break;
    case GL_DIFFUSE: m->diffuse = four_values(q); break;
    case GL_SPECULAR: m->specular = four_values(q); break;
    // Both colours are taken from the same four cells.
    case GL_AMBIENT_AND_DIFFUSE:
      m->diffuse = four_values(q);
      m->ambient = four_values(q);
      break;
    case GL_SHININESS:
      m->shininess = q[0].f;
      m->shininess_key = shininess_key(q[0].f);
      break;
    default: gl_assert_fail(kCheckOpMaterialParameter);
  }
}

bool valid_cutoff(sll a) { return a == sllFromInt(180) || (a >= 0 && a <= sllFromInt(90)); }

}  // namespace

void glopMaterial(GLContext* c, GLParam* p) {
  // Colour material changes a material without an op.
  glEndVertexCacheGeneration(c);
  // Index 0 is the front material and index 1 the back; a face that is neither both nor front
  // selects the back.
  const uint32_t face = p[1].ui, parameter = p[2].ui;
  if (face == GL_FRONT_AND_BACK) {
    set_material(&c->materials[0], parameter, p + 3);
    set_material(&c->materials[1], parameter, p + 3);
  } else {
    set_material(&c->materials[face == GL_FRONT ? 0 : 1], parameter, p + 3);
  }
}

// Stored only; it takes effect where colour material is applied.
void glopColorMaterial(GLContext* c, GLParam* p) {
  c->color_material_face = p[1].i;
  c->color_material_param = p[2].i;
}

void glopLight(GLContext* c, GLParam* p) {
  const uint32_t light = p[1].ui, parameter = p[2].ui;
  const GLParam* q = p + 3;
  gl_check(light >= GL_LIGHT0 && light < GL_LIGHT0 + kLightCount, kCheckOpLightNumber);
  GLLightState* l = &c->lights[light - GL_LIGHT0];
  switch (parameter) {
    case GL_AMBIENT: l->ambient = four_values(q); break;
    case GL_DIFFUSE: l->diffuse = four_values(q); break;
    case GL_SPECULAR: l->specular = four_values(q); break;
    case GL_POSITION: {
      const SllVec4 given = four_values(q);
      // Transformed by the modelview top of this moment, so later modelview changes do not move
      // the light. A positional light (w not 0) keeps its previous direction_unit.
      glMat4MulVec4(&l->position, c->matrix_stack_ptr[0], &given);
      if (l->position.w == 0) {
        l->direction_unit = glVec3Make(l->position.x, l->position.y, l->position.z);
        glVec3Normalize(&l->direction_unit);
      }
      break;
    }
    case GL_SPOT_DIRECTION:
      l->spot_direction = glVec3Make(q[0].f, q[1].f, q[2].f);
      // The as-given vector stays in spot_direction; only the copy is normalised.
      l->spot_direction_unit = l->spot_direction;
      glVec3Normalize(&l->spot_direction_unit);
      break;
    case GL_SPOT_EXPONENT: l->spot_exponent = q[0].f; break;
    case GL_SPOT_CUTOFF: {
      const sll a = q[0].f;
      gl_check(valid_cutoff(a), kCheckOpLightSpotCutoff);
      l->spot_cutoff = a;
      // Degrees to radians as the rotation op converts them.
      if (a != sllFromInt(180)) {
        // Example: 90 degrees gives cos(pi / 2) = 0. For 180 the previous cosine is left in place.
        l->spot_cos_cutoff = sllCos(sllDivide(sllMul(a, SLL_PI), sllFromInt(180)));
      }
      break;
    }
    case GL_CONSTANT_ATTENUATION: l->attenuation[0] = q[0].f; break;
    case GL_LINEAR_ATTENUATION: l->attenuation[1] = q[0].f; break;
    case GL_QUADRATIC_ATTENUATION: l->attenuation[2] = q[0].f; break;
    default: gl_assert_fail(kCheckOpLightParameter);
  }
}

void glopLightModel(GLContext* c, GLParam* p) {
  const GLParam* q = p + 2;
  switch (p[1].ui) {
    // Only the integer part counts, so 0.5 turns the flag off.
    case GL_LIGHT_MODEL_LOCAL_VIEWER: c->light_model_local_viewer = sllHigh(q[0].f); break;
    case GL_LIGHT_MODEL_TWO_SIDE: c->light_model_two_sided = sllHigh(q[0].f); break;
    case GL_LIGHT_MODEL_AMBIENT: c->light_model_ambient = four_values(q); break;
    default: break;
  }
}
