// Lighting state of the GL context: the 16 lights, the front and back materials and the cache
// of specular power tables. The lighting ops and the per-vertex shading work on these.
#pragma once

#include <cstdint>

#include "gl/gl_ops.h"
#include "gl/sll_matrix.h"

// Lights of a context (GL_LIGHT0 to GL_LIGHT0 + 15).
constexpr int32_t kLightCount = 16;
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
  // The specular half vector the shading last met with this light, its length and the length's
  // reciprocal (0 while the length is at most 0.001). A directional light seen from infinity
  // gives every vertex the same half vector, so the square root and the reciprocal are made once.
  SllVec3 half_vector;
  sll half_length;
  sll half_inverse_length;
  int32_t half_vector_valid;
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
struct GLPipelineVertex;

// Links light n (0 to 15) into the head of the enabled list (on nonzero) or out of it;
// enabling an enabled light or disabling a disabled one changes nothing.
void glEnableLight(GLContext* c, int32_t n, int32_t on);

// Op 20: face, parameter, four values. GL_FRONT_AND_BACK sets the front and then the back
// material, GL_FRONT the front, any other face the back. GL_SHININESS also sets the table key
// (eight steps per unit); an unlisted parameter fails a check. The cells are left unchanged.
void glopMaterial(GLContext* c, GLParam* p);
// Op 21: the face and parameter colour material applies the current colour to.
void glopColorMaterial(GLContext* c, GLParam* p);
// Op 22: light (GL_LIGHT0 + n), parameter, four values. The position is taken through the
// modelview matrix of the moment, the spot direction as given; a light number outside 0..15,
// a cut-off neither 180 nor in 0..90 and an unlisted parameter fail a check.
void glopLight(GLContext* c, GLParam* p);
// Op 23: parameter, four values: local viewer, two-sided lighting (integer parts) or the
// model's ambient colour; other parameters are ignored.
void glopLightModel(GLContext* c, GLParam* p);

// Writes the lit colour of v from its eye-space normal and position, the front material, the
// light model and the enabled lights (called per vertex while lighting is on).
void glShadeVertex(GLContext* c, GLPipelineVertex* v);

// What the shading of every vertex takes alike from the front material, the light model and the
// enabled lights: the emission plus the ambient colour the model's ambient lights, the ambient
// term of each enabled light (in the list's order) and the alpha.
struct GLShadeTerms {
  SllVec3 base;
  SllVec3 light_ambient[kLightCount];
  sll alpha;
};
void glMakeShadeTerms(const GLContext* c, GLShadeTerms* terms);

// The specular table of the key: the cached one (not refilled), else the least recently used
// of eight refilled, else a new one filled with the shininess. Null only when not one table
// could be allocated.
GLSpecularTable* glGetSpecularTable(GLContext* c, int32_t key, sll shininess);
// n further lookups of the key, as n calls of glGetSpecularTable make them, where a lookup of it
// has just found or made table t: its stamps, or where t is null (no table could be allocated)
// the lookups themselves.
void glRepeatSpecularLookups(GLContext* c, GLSpecularTable* t, int32_t key, sll shininess,
                             int64_t n);

// The specular-table lookups of a run of shadings under one front material in which nothing else
// looks a table up (the vertices of one drawn range, the shading of a vertex the vertex cache
// gives again): the first is made when it comes, the others are only counted, and finish makes
// them (glRepeatSpecularLookups), so that the tables end as the lookups one by one leave them.
// Every lookup of the run finds the table of the first. The stamps matter: they decide which
// table the least recently used refill takes when a ninth shininess comes, and so which keys stay
// cached (a refill costs 1025 powers).
class GLSpecularLookups {
 public:
  // The lookups of the table of front material m (the run's material) in the context c.
  GLSpecularLookups(GLContext* c, const GLMaterialState& m)
      : c_(c), key_(m.shininess_key), shininess_(m.shininess) {}
  // One lookup: the table it finds (null when none could be allocated).
  const GLSpecularTable* look_up() {
    if (made_) {
      ++counted_;
    } else {
      table_ = glGetSpecularTable(c_, key_, shininess_);
      made_ = true;
    }
    return table_;
  }
  // n lookups at once, as n calls of look_up make them.
  void repeat(int64_t n) {
    if (n <= 0) return;
    look_up();
    counted_ += n - 1;
  }
  // The table of the lookups already made.
  const GLSpecularTable* table() const { return table_; }
  // Makes the lookups only counted so far.
  void finish() {
    if (counted_ > 0) glRepeatSpecularLookups(c_, table_, key_, shininess_, counted_);
    counted_ = 0;
  }
  // The lookups of the run so far, made and counted.
  int64_t count() const { return counted_ + (made_ ? 1 : 0); }

 private:
  GLContext* c_;
  int32_t key_;
  sll shininess_;
  GLSpecularTable* table_ = nullptr;
  bool made_ = false;
  int64_t counted_ = 0;
};

// The shading of glShadeVertex with terms made beforehand and the lookups of a run: the colour
// and the lookups (glShadeRunVertex), the lookups alone (glCountSpecularLookups), or the colour
// alone of a vertex whose lookups were counted already in the run (glColorRunVertex). Each
// gives what glShadeVertex gives.
void glShadeRunVertex(GLContext* c, GLPipelineVertex* v, const GLShadeTerms& terms,
                      GLSpecularLookups* lookups);
void glCountSpecularLookups(GLContext* c, const GLPipelineVertex* v, GLSpecularLookups* lookups);
void glColorRunVertex(GLContext* c, GLPipelineVertex* v, const GLShadeTerms& terms,
                      const GLSpecularLookups& lookups);

// n further lookups of table t, which a lookup of its key has just found or made: its stamps
// as n finds leave them.
void glStampSpecularTable(GLContext* c, GLSpecularTable* t, int64_t n);
// Fills the 1025 entries with glSpecularEntry.
void glFillSpecularTable(GLSpecularTable* table, sll shininess);
// Entry i of a table for the shininess: (i x step) to its power, 1.0 for shininess 0.
sll glSpecularEntry(int32_t i, sll shininess);
