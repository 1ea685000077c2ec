// Per-vertex lighting (see gl_lighting.h): the front material lit by the light model's
// ambient colour and every enabled light with its ambient, diffuse and specular terms, spot
// cone and attenuation. Every product is sllMul and every dot product adds x, y, z in order,
// so the colour is defined to the last bit.
#include "gl/gl_context.h"
#include "gl/gl_lighting.h"
#include "gl/gl_vertex.h"
#include "gl/sll_power.h"

namespace {

// A light distance or half-vector length at most this is not divided by: 0.001.
constexpr sll kMinimumLength = 0x418937;
sll dot(const SllVec3& a, const SllVec3& b) {
  return sllAdd(sllAdd(sllMul(a.x, b.x), sllMul(a.y, b.y)), sllMul(a.z, b.z));
}

sll clamp_unit(sll v) { return v < 0 ? 0 : v > SLL_ONE ? SLL_ONE : v; }

// Red, green and blue of a colour.
SllVec3 rgb(const SllVec4& v) { return glVec3Make(v.x, v.y, v.z); }

// a x b per component.
SllVec3 times(const SllVec3& a, const SllVec3& b) {
  return glVec3Make(sllMul(a.x, b.x), sllMul(a.y, b.y), sllMul(a.z, b.z));
}

// a x b, where a product with 1.0 is a itself (white lights have such components).
sll times_unless_one(sll a, sll b) { return b == SLL_ONE ? a : sllMul(a, b); }

// (s x a) x b per component: a light's colour scaled first, then the material's.
SllVec3 scaled_times(sll s, const SllVec3& a, const SllVec3& b) {
  return glVec3Make(times_unless_one(times_unless_one(s, a.x), b.x),
                    times_unless_one(times_unless_one(s, a.y), b.y),
                    times_unless_one(times_unless_one(s, a.z), b.z));
}

SllVec3 plus(const SllVec3& a, const SllVec3& b) {
  return glVec3Make(sllAdd(a.x, b.x), sllAdd(a.y, b.y), sllAdd(a.z, b.z));
}

// The vertex-to-light vector d made a unit vector (when longer than 0.001); returns the
// distance. Far lights are measured on components shifted down as for normalising, so the
// distance saturates instead of wrapping.
sll normalise_light_vector(SllVec3* d) {
  const int shift = glVec3SquareShift(d);
  const SllVec3 shifted = glVec3Make(d->x >> shift, d->y >> shift, d->z >> shift);
  const sll length = sllSqrt(dot(shifted, shifted));
  const sll distance = length > (INT64_MAX >> shift) ? INT64_MAX : sllShiftLeft(length, shift);
  if (distance > kMinimumLength) {
    const sll inverse = sllInverse(length);
    *d = glVec3Make(sllMul(shifted.x, inverse), sllMul(shifted.y, inverse),
                    sllMul(shifted.z, inverse));
  }
  return distance;
}

// The specular factor for the cosine ds2 from the table a lookup found: the entry at
// floor(ds2 x 1024), at most 1024; the power itself when no table could be allocated. A cosine
// from a huge, unnormalised normal can wrap below 0 in its division by the half-vector's length:
// it reads entry 0.
sll specular_factor(const GLSpecularTable* table, const GLMaterialState& m, sll ds2) {
  // The high word of ds2 x 1024.0, taken without the product's wrap.
  const sll step = ds2 >> 22;
  const int32_t i = step < 0                     ? 0
                    : step > SPECULAR_TABLE_SIZE ? SPECULAR_TABLE_SIZE
                                                 : static_cast<int32_t>(step);
  return table != nullptr ? table->values[i] : glSpecularEntry(i, m.shininess);
}

// The length of the half vector s and its reciprocal, from the light's record when s is the one
// it last met (the values are the same function of s either way).
void half_vector_length(GLLightState* l, const SllVec3& s) {
  if (l->half_vector_valid && l->half_vector.x == s.x && l->half_vector.y == s.y &&
      l->half_vector.z == s.z) {
    return;
  }
  l->half_vector = s;
  l->half_length = sllSqrt(dot(s, s));
  l->half_inverse_length = l->half_length > kMinimumLength ? sllInverse(l->half_length) : 0;
  l->half_vector_valid = 1;
}

// Two-sided lighting counts a cosine from the back as from the front.
sll facing(const GLContext* c, sll cosine) {
  return c->light_model_two_sided && cosine < 0 ? sllNeg(cosine) : cosine;
}

// The lighting of v with the terms: its colour into *result when kColor, and a call of
// look_up() (giving the table) for every specular lookup, in the order of the lights. Without
// kColor only what decides the lookups is computed (and terms and result are not used).
template <bool kColor, typename LookUp>
void light(GLContext* c, const GLPipelineVertex* v, const GLShadeTerms* terms, LookUp&& look_up,
           SllVec4* result) {
  const SllVec3 n = v->normal;
  const SllVec3 e = glVec3Make(v->eye_pos.x, v->eye_pos.y, v->eye_pos.z);
  // Both faces are shaded with the front material.
  const GLMaterialState& m = c->materials[0];
  SllVec3 color = kColor ? terms->base : SllVec3{};

  int32_t index = 0;
  for (GLLightState* l = c->enabled_lights; l != nullptr; l = l->next_enabled, ++index) {
    SllVec3 lit = kColor ? terms->light_ambient[index] : SllVec3{};
    SllVec3 d;
    sll att = SLL_ONE;
    if (l->position.w == 0) {
      d = l->direction_unit;
    } else {
      d = glVec3Make(sllSub(l->position.x, e.x), sllSub(l->position.y, e.y),
                     sllSub(l->position.z, e.z));
      const sll dist = normalise_light_vector(&d);
      if (kColor) {
        att = sllInverse(
            sllAdd(l->attenuation[0],
                   sllMul(dist, sllAdd(l->attenuation[1], sllMul(dist, l->attenuation[2])))));
      }
    }

    const sll cosine = facing(c, dot(d, n));
    if (cosine > 0) {
      if (kColor) lit = plus(lit, scaled_times(cosine, rgb(l->diffuse), rgb(m.diffuse)));

      if (l->spot_cutoff != sllFromInt(180)) {
        const sll ds = facing(c, sllNeg(dot(d, l->spot_direction_unit)));
        // Outside the cone the light gives nothing, its ambient term included.
        if (ds < l->spot_cos_cutoff) continue;
        if (kColor && l->spot_exponent > 0) att = sllMul(att, sllPow(ds, l->spot_exponent));
      }

      SllVec3 s;
      if (c->light_model_local_viewer) {
        SllVec3 u = e;
        glVec3Normalize(&u);
        s = glVec3Make(sllSub(d.x, u.x), sllSub(d.y, u.y), sllSub(d.z, u.z));
      } else {
        s = glVec3Make(d.x, d.y, sllAdd(d.z, SLL_ONE));
      }
      sll ds2 = facing(c, dot(n, s));
      if (ds2 > 0) {
        const GLSpecularTable* table = look_up();
        if (kColor) {
          // ds2 / |s|: one product with the reciprocal, as sllDivide forms it.
          half_vector_length(l, s);
          if (l->half_length > kMinimumLength) ds2 = sllMul(ds2, l->half_inverse_length);
          lit = plus(
              lit, scaled_times(specular_factor(table, m, ds2), rgb(l->specular), rgb(m.specular)));
        }
      }
    }
    if (kColor) {
      // A product with 1.0 is the other factor itself (a light without attenuation or spot).
      if (att != SLL_ONE) {
        lit = glVec3Make(sllMul(att, lit.x), sllMul(att, lit.y), sllMul(att, lit.z));
      }
      color = plus(color, lit);
    }
  }

  if (kColor) {
    *result =
        glVec4Make(clamp_unit(color.x), clamp_unit(color.y), clamp_unit(color.z), terms->alpha);
  }
}

}  // namespace

void glMakeShadeTerms(const GLContext* c, GLShadeTerms* terms) {
  const GLMaterialState& m = c->materials[0];
  terms->base = plus(rgb(m.emission), times(rgb(m.ambient), rgb(c->light_model_ambient)));
  terms->alpha = clamp_unit(m.diffuse.w);
  int32_t index = 0;
  for (const GLLightState* l = c->enabled_lights; l != nullptr; l = l->next_enabled) {
    terms->light_ambient[index++] = times(rgb(l->ambient), rgb(m.ambient));
  }
}

void glShadeVertex(GLContext* c, GLPipelineVertex* v) {
  GLShadeTerms terms;
  glMakeShadeTerms(c, &terms);
  const GLMaterialState& m = c->materials[0];
  light<true>(
      c, v, &terms,
      [c, &m]() {
        ++c->table_lookups;
        return glGetSpecularTable(c, m.shininess_key, m.shininess);
      },
      &v->color);
}

void glShadeRunVertex(GLContext* c, GLPipelineVertex* v, const GLShadeTerms& terms,
                      GLSpecularLookups* lookups) {
  light<true>(
      c, v, &terms, [lookups]() { return lookups->look_up(); }, &v->color);
}

void glCountSpecularLookups(GLContext* c, const GLPipelineVertex* v, GLSpecularLookups* lookups) {
  light<false>(
      c, v, nullptr, [lookups]() { return lookups->look_up(); }, nullptr);
}

void glColorRunVertex(GLContext* c, GLPipelineVertex* v, const GLShadeTerms& terms,
                      const GLSpecularLookups& lookups) {
  light<true>(
      c, v, &terms, [&lookups]() { return lookups.table(); }, &v->color);
}
