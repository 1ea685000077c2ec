// Creating and destroying the GL context with every default, and the current context
// (see gl_context.h).
#include <GL/gl.h>

#include "gl/gl_context.h"
#include "gl/gl_display_lists.h"
#include "gl/gl_memory.h"
#include "gl/gl_op_builder.h"
#include "gl/gl_textures.h"

// The context every public call works on; glInitContext sets it to the new context and
// destroy_context resets it to null when it destroys that context.
GLContext* gl_current_context = nullptr;

namespace {

constexpr sll kPointTwo = 0x33333333;    // 0.2
constexpr sll kPointEight = 0xCCCCCCCC;  // 0.8

// The light starts off and unlinked, as a directional light along +z. direction_unit is preset to
// that direction because glopLight derives it only when a position is set.
void set_light_defaults(GLLightState* l) {
  l->ambient = glVec4Make(0, 0, 0, SLL_ONE);
  l->diffuse = glVec4Make(SLL_ONE, SLL_ONE, SLL_ONE, SLL_ONE);
  l->specular = glVec4Make(SLL_ONE, SLL_ONE, SLL_ONE, SLL_ONE);
  l->position = glVec4Make(0, 0, SLL_ONE, 0);
  l->spot_direction = glVec3Make(0, 0, -SLL_ONE);
  l->spot_exponent = 0;
  // 180 means no spot. glopLight computes no cosine for it, so spot_cos_cutoff keeps 0.
  l->spot_cutoff = sllFromInt(180);
  l->attenuation[0] = SLL_ONE;
  l->attenuation[1] = 0;
  l->attenuation[2] = 0;
  l->spot_cos_cutoff = 0;
  l->spot_direction_unit = glVec3Make(0, 0, -SLL_ONE);
  l->direction_unit = glVec3Make(0, 0, SLL_ONE);
  l->enabled = 0;
  l->next_enabled = nullptr;
  l->prev_enabled = nullptr;
}

// Shininess 0 goes with key 0, which is what shininess_key(0) gives, so the pair agrees before any
// glMaterial call.
void set_material_defaults(GLMaterialState* m) {
  m->emission = glVec4Make(0, 0, 0, SLL_ONE);
  m->ambient = glVec4Make(kPointTwo, kPointTwo, kPointTwo, SLL_ONE);
  m->diffuse = glVec4Make(kPointEight, kPointEight, kPointEight, SLL_ONE);
  m->specular = glVec4Make(0, 0, 0, SLL_ONE);
  m->shininess = 0;
  m->shininess_key = 0;
}

// Lights, light model, materials, colour material, polygon, selection, clear, current-vertex
// and texture-binding defaults.
void set_state_defaults(GLContext* c) {
  // Every light ends with enabled = 0, so an empty enabled list matches; glEnableLight relies on
  // the flag and the list agreeing.
  for (GLLightState& l : c->lights) set_light_defaults(&l);
  c->enabled_lights = nullptr;
  c->light_model_ambient = glVec4Make(kPointTwo, kPointTwo, kPointTwo, SLL_ONE);
  c->light_model_local_viewer = 0;
  c->lighting_on = 0;
  c->light_model_two_sided = 0;
  for (GLMaterialState& m : c->materials) set_material_defaults(&m);
  c->color_material_on = 0;
  c->color_material_face = GL_FRONT_AND_BACK;
  c->color_material_param = GL_AMBIENT_AND_DIFFUSE;

  c->front_polygon_mode = GL_FILL;
  c->back_polygon_mode = GL_FILL;
  c->front_face = 0;
  c->shade_model = GL_SMOOTH;
  c->cull_face = GL_BACK;
  c->cull_face_on = 0;
  c->normalize_on = 0;
  c->render_mode = GL_RENDER;
  c->select_buffer = nullptr;
  c->name_stack_size = 0;
  c->clear_depth_value = 0;
  c->clear_color_value = glVec4Make(0, 0, 0, 0);
  c->cur_color = glVec4Make(SLL_ONE, SLL_ONE, SLL_ONE, SLL_ONE);
  // The raster colour of white as glColor forms it, so that vertices of the current colour and
  // the cuts clipping makes between them carry the same components; the components keep room
  // above them for the smooth filler's rounded steps, which would wrap past 0xFFFF into black.
  gl_raster_color(1.0f, 1.0f, 1.0f, c->cur_color_raster);
  c->cur_normal = glVec4Make(SLL_ONE, 0, 0, 0);
  c->cur_tex_coord = glVec4Make(0, 0, 0, SLL_ONE);
  c->cur_edge_flag = 1;
  c->bound_texture = nullptr;
  c->texture_2d_on = 0;
}

// The three matrix stacks, zero-filled, each top at its base; false when memory ran out.
bool allocate_matrix_stacks(GLContext* c) {
  // Index 0 is the modelview stack, which glopLight reads through matrix_stack_ptr[0]. On a failed
  // allocation, the stacks already made stay in the context for destroy_context to free.
  c->matrix_mode_index = 0;
  const int32_t depths[3] = {kModelviewStackMax, kProjectionStackMax, kTextureStackMax};
  for (int i = 0; i < 3; ++i) {
    c->matrix_stack_depth_max[i] = depths[i];
    c->matrix_stack[i] = gl_alloc_zero<SllMat4>(static_cast<uint64_t>(depths[i]));
    c->matrix_stack_ptr[i] = c->matrix_stack[i];
    if (c->matrix_stack[i] == nullptr) return false;
  }
  return true;
}

// Builds the op cells and hands them to glIssueOp, which works on the current context. That is why
// glInitContext sets gl_current_context before issuing these.
void issue_matrix_mode(int32_t mode) {
  GLParam p[2] = {};
  p[0].op = kOpMatrixMode;
  p[1].i = mode;
  glIssueOp(p);
}

void issue_load_identity() {
  GLParam p[1] = {};
  p[0].op = kOpLoadIdentity;
  glIssueOp(p);
}

// Frees whatever the context holds (a context half built included) and the context.
void destroy_context(GLContext* c) {
  // Lists and texture objects are freed first, while glFreeSharedState has not yet freed and
  // nulled the tables that hold them.
  glFreeDisplayLists(c);
  glFreeTextureObjects(c);
  // next is read before the table is freed, because the link lives inside the freed block.
  for (GLSpecularTable* t = c->spec_tables; t != nullptr;) {
    GLSpecularTable* next = t->next;
    gl_free(t);
    t = next;
  }
  glFreeSharedState(c);
  for (SllMat4* stack : c->matrix_stack) gl_free(stack);
  gl_free(c->vertices);
  if (gl_current_context == c) gl_current_context = nullptr;
  gl_free(c);
}

}  // namespace

// Returns 0 when either table fails; whatever was allocated stays in the context for
// glFreeSharedState. Texture object 0 is then created as the initial binding.
int glInitSharedState(GLContext* c) {
  c->list_table = gl_alloc_zero<GLDisplayList*>(kListCount);
  c->texture_buckets = gl_alloc_zero<GLTextureObject*>(kTextureBuckets);
  if (c->list_table == nullptr || c->texture_buckets == nullptr) return 0;
  return glAllocTexture(c, 0) != nullptr;
}

void glFreeSharedState(GLContext* c) {
  gl_free(c->list_table);
  gl_free(c->texture_buckets);
  c->list_table = nullptr;
  c->texture_buckets = nullptr;
}

GLContext* glInitContext(ZBufferSurface* surface) {
  GLContext* c = gl_alloc_zero<GLContext>();
  if (c == nullptr) return nullptr;
  c->vertex_capacity = kInitialVertexCapacity;
  // Each cache key starts at 0 with the value sllInverse(0), so a hit on key 0 gives what
  // computing it would.
  const sll inverse_of_zero = sllInverse(0);
  for (int32_t i = 0; i < kInverseCacheSize; ++i) {
    c->inverse_keys[i] = 0;
    c->inverse_values[i] = inverse_of_zero;
  }
  // Zero-filled entries are of generation 0: none holds.
  c->vertex_cache_generation = 1;
  // Set early so the ops issued below reach this context. On any later failure, destroy_context
  // resets it to null.
  gl_current_context = c;
  c->zb = surface;
  c->vertices = gl_alloc<GLPipelineVertex>(kInitialVertexCapacity);
  if (c->vertices == nullptr) {
    destroy_context(c);
    return nullptr;
  }

  // The viewport covers the whole surface and is flagged as changed.
  c->viewport.x = 0;
  c->viewport.y = 0;
  c->viewport.width = surface->width;
  c->viewport.height = surface->height;
  c->viewport.changed = 1;

  if (!glInitSharedState(c)) {
    destroy_context(c);
    return nullptr;
  }
  // Ops issued now run at once rather than being recorded into a list, which the matrix ops below
  // need; glEndList restores the same pair.
  c->execute_flag = 1;
  c->compile_flag = 0;
  c->print_ops = 0;
  c->in_begin = 0;

  set_state_defaults(c);
  if (!allocate_matrix_stacks(c)) {
    destroy_context(c);
    return nullptr;
  }
  // Loads identity into the top of each stack. Modelview comes last, so it is the selected mode,
  // matching matrix_mode_index 0.
  issue_matrix_mode(GL_PROJECTION);
  issue_load_identity();
  issue_matrix_mode(GL_TEXTURE);
  issue_load_identity();
  issue_matrix_mode(GL_MODELVIEW);
  issue_load_identity();

  c->depth_test_on = 0;
  c->matrices_changed = 1;
  c->client_state_bits = 0;
  c->polygon_offset_bits = 0;
  c->resize_callback = nullptr;
  // Empty specular cache; destroy_context walks this chain.
  c->spec_tables = nullptr;
  c->spec_use_counter = 0;
  c->spec_table_count = 0;
  return c;
}

// Does nothing when no context is current.
void glCloseContext() {
  if (gl_current_context != nullptr) destroy_context(gl_current_context);
}

GLContext* glGetCurrentContext() { return gl_current_context; }

void glSetOpPrinting(int flag) {
  if (gl_current_context != nullptr) gl_current_context->print_ops = flag;
}

// Line i gathers element i of m[0] to m[3], so the second index is printed as the row.
void glPrintMatrix(const SllMat4* m) {
  for (int i = 0; i < 4; ++i) {
    std::fprintf(stderr, "%f %f %f %f\n", sllToDouble(m->m[0][i]), sllToDouble(m->m[1][i]),
                 sllToDouble(m->m[2][i]), sllToDouble(m->m[3][i]));
  }
}
