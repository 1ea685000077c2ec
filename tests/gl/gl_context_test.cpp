// The GL context and render targets on ordinary test buffers: every default read back, targets
// sharing the context, switching and resizing surfaces, the memory the context leaves behind
// (none, whatever it holds and wherever memory runs out), and the z-buffer failure.
#include "gl/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "gl/gl_display_context.h"
#include "gl/gl_display_lists.h"
#include "gl/gl_textures.h"
#include "tests/gl/gl_test_support.h"
#include "tests/gl/pipeline_test_support.h"
#include "tests/support/captured_output.h"

namespace {

using GLContextDefaults = gl_test::ContextTest;

void expect_vec4(const SllVec4& v, sll x, sll y, sll z, sll w) {
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, y);
  EXPECT_EQ(v.z, z);
  EXPECT_EQ(v.w, w);
}

void expect_vec3(const SllVec3& v, sll x, sll y, sll z) {
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, y);
  EXPECT_EQ(v.z, z);
}

TEST_F(GLContextDefaults, SurfaceViewportAndFlags) {
  EXPECT_EQ(glGetCurrentContext(), c);
  EXPECT_EQ(gl_render_target_count, 1);
  ASSERT_NE(c->zb, nullptr);
  EXPECT_EQ(c->zb, target->surfaces[0]);
  EXPECT_EQ(c->zb->picture, reinterpret_cast<uint8_t*>(frame.data()));
  EXPECT_EQ(c->zb->owns_picture, 0);
  EXPECT_EQ(c->zb->mode, kZbModeRgb565);
  EXPECT_EQ(c->zb->line_size, 80);
  EXPECT_EQ(target->count, 1);
  EXPECT_EQ(target->width, kWidth);
  EXPECT_EQ(target->height, kHeight);
  EXPECT_EQ(target->frame_buffers[0], frame.data());
  // Opening changes no pixel.
  EXPECT_EQ(frame, std::vector<uint16_t>(kWidth * kHeight, 0x5A5A));

  EXPECT_EQ(c->viewport.x, 0);
  EXPECT_EQ(c->viewport.y, 0);
  EXPECT_EQ(c->viewport.width, kWidth);
  EXPECT_EQ(c->viewport.height, kHeight);
  EXPECT_EQ(c->viewport.changed, 1);
  EXPECT_EQ(c->execute_flag, 1);
  EXPECT_EQ(c->compile_flag, 0);
  EXPECT_EQ(c->print_ops, 0);
  EXPECT_EQ(c->in_begin, 0);
  EXPECT_EQ(c->vertex_capacity, kInitialVertexCapacity);
  ASSERT_NE(c->vertices, nullptr);
  EXPECT_GE(GetUpperSize(c->vertices),
            static_cast<int32_t>(kInitialVertexCapacity * sizeof(GLPipelineVertex)));

  EXPECT_EQ(c->front_polygon_mode, GL_FILL);
  EXPECT_EQ(c->back_polygon_mode, GL_FILL);
  EXPECT_EQ(c->front_face, 0);
  EXPECT_EQ(c->shade_model, GL_SMOOTH);
  EXPECT_EQ(c->cull_face, GL_BACK);
  EXPECT_EQ(c->cull_face_on, 0);
  EXPECT_EQ(c->normalize_on, 0);
  EXPECT_EQ(c->render_mode, GL_RENDER);
  EXPECT_EQ(c->select_buffer, nullptr);
  EXPECT_EQ(c->name_stack_size, 0);
  EXPECT_EQ(c->clear_depth_value, 0);
  expect_vec4(c->clear_color_value, 0, 0, 0, 0);
  expect_vec4(c->cur_color, SLL_ONE, SLL_ONE, SLL_ONE, SLL_ONE);
  // White's raster colour as glColor3f(1, 1, 1) forms it.
  EXPECT_EQ(c->cur_color_raster[0], 64512u);
  EXPECT_EQ(c->cur_color_raster[1], 65024u);
  EXPECT_EQ(c->cur_color_raster[2], 64512u);
  expect_vec4(c->cur_normal, SLL_ONE, 0, 0, 0);
  expect_vec4(c->cur_tex_coord, 0, 0, 0, SLL_ONE);
  EXPECT_EQ(c->cur_edge_flag, 1);
  EXPECT_EQ(c->depth_test_on, 0);
  EXPECT_EQ(c->client_state_bits, 0);
  EXPECT_EQ(c->vertex_ptr, nullptr);
  EXPECT_EQ(c->polygon_offset_bits, 0);
  EXPECT_EQ(c->resize_callback, nullptr);
  EXPECT_EQ(c->spec_tables, nullptr);
  EXPECT_EQ(c->spec_table_count, 0);
}

TEST_F(GLContextDefaults, MatrixStacksStartAtTheIdentityInModelviewMode) {
  EXPECT_EQ(c->matrix_mode_index, 0);
  EXPECT_EQ(c->matrices_changed, 1);
  const int32_t depths[3] = {32, 8, 8};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c->matrix_stack_depth_max[i], depths[i]);
    ASSERT_NE(c->matrix_stack[i], nullptr);
    EXPECT_EQ(c->matrix_stack_ptr[i], c->matrix_stack[i]);
    EXPECT_EQ(glMat4IsIdentity(c->matrix_stack_ptr[i]), 1) << i;
    EXPECT_GE(GetUpperSize(c->matrix_stack[i]), depths[i] * 128);
    // The levels above the top start zero-filled.
    for (int level = 1; level < depths[i]; ++level) {
      for (int k = 0; k < 16; ++k) EXPECT_EQ(c->matrix_stack[i][level].m[k / 4][k % 4], 0);
    }
  }
}

TEST_F(GLContextDefaults, LightsMaterialsAndTables) {
  for (const GLLightState& l : c->lights) {
    expect_vec4(l.ambient, 0, 0, 0, SLL_ONE);
    expect_vec4(l.diffuse, SLL_ONE, SLL_ONE, SLL_ONE, SLL_ONE);
    expect_vec4(l.specular, SLL_ONE, SLL_ONE, SLL_ONE, SLL_ONE);
    expect_vec4(l.position, 0, 0, SLL_ONE, 0);
    expect_vec3(l.spot_direction, 0, 0, -SLL_ONE);
    EXPECT_EQ(l.spot_exponent, 0);
    EXPECT_EQ(l.spot_cutoff, sllFromInt(180));
    EXPECT_EQ(l.attenuation[0], SLL_ONE);
    EXPECT_EQ(l.attenuation[1], 0);
    EXPECT_EQ(l.attenuation[2], 0);
    EXPECT_EQ(l.spot_cos_cutoff, 0);
    expect_vec3(l.spot_direction_unit, 0, 0, -SLL_ONE);
    expect_vec3(l.direction_unit, 0, 0, SLL_ONE);
    EXPECT_EQ(l.enabled, 0);
    EXPECT_EQ(l.next_enabled, nullptr);
    EXPECT_EQ(l.prev_enabled, nullptr);
  }
  EXPECT_EQ(c->enabled_lights, nullptr);
  expect_vec4(c->light_model_ambient, 0x33333333, 0x33333333, 0x33333333, SLL_ONE);
  EXPECT_EQ(c->light_model_local_viewer, 0);
  EXPECT_EQ(c->lighting_on, 0);
  EXPECT_EQ(c->light_model_two_sided, 0);
  for (const GLMaterialState& m : c->materials) {
    expect_vec4(m.emission, 0, 0, 0, SLL_ONE);
    expect_vec4(m.ambient, 0x33333333, 0x33333333, 0x33333333, SLL_ONE);
    expect_vec4(m.diffuse, 0xCCCCCCCC, 0xCCCCCCCC, 0xCCCCCCCC, SLL_ONE);
    expect_vec4(m.specular, 0, 0, 0, SLL_ONE);
    EXPECT_EQ(m.shininess, 0);
    EXPECT_EQ(m.shininess_key, 0);
  }
  EXPECT_EQ(c->color_material_on, 0);
  EXPECT_EQ(c->color_material_face, GL_FRONT_AND_BACK);
  EXPECT_EQ(c->color_material_param, GL_AMBIENT_AND_DIFFUSE);

  // Texture object 0 exists in bucket 0 and is not bound.
  EXPECT_EQ(c->bound_texture, nullptr);
  EXPECT_EQ(c->texture_2d_on, 0);
  ASSERT_NE(c->texture_buckets, nullptr);
  ASSERT_NE(c->texture_buckets[0], nullptr);
  EXPECT_EQ(c->texture_buckets[0]->handle, 0);
  EXPECT_EQ(c->texture_buckets[0]->next, nullptr);
  for (int b = 1; b < kTextureBuckets; ++b) EXPECT_EQ(c->texture_buckets[b], nullptr) << b;
  ASSERT_NE(c->list_table, nullptr);
  for (int n = 0; n < kListCount; ++n) EXPECT_EQ(c->list_table[n], nullptr) << n;
}

using RenderTargets = gl_test::ContextTest;

TEST_F(RenderTargets, ASecondTargetSharesTheContext) {
  c->shade_model = GL_FLAT;  // a state the second creation must not reset
  std::vector<uint16_t> a(kWidth * kHeight), b(kWidth * kHeight);
  uint16_t* buffers[2] = {a.data(), b.data()};
  RenderTarget* second = glCreateRenderTarget(kWidth, kHeight, buffers, 2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(gl_current_context, c);
  EXPECT_EQ(gl_render_target_count, 2);
  EXPECT_EQ(c->shade_model, GL_FLAT);

  // Drawing after a switch lands in the second frame buffer.
  glMakeRenderTargetCurrent(second, 1);
  ASSERT_EQ(c->zb, second->surfaces[1]);
  zbClear(c->zb, 1, 0, 1, 0xFFFF, 0, 0);
  EXPECT_EQ(b, std::vector<uint16_t>(kWidth * kHeight, 0xF800));
  EXPECT_EQ(a, std::vector<uint16_t>(kWidth * kHeight, 0));
  glMakeRenderTargetCurrent(second, 2);  // no such surface: nothing changes
  EXPECT_EQ(c->zb, second->surfaces[1]);

  // Deleting the target of the current surface keeps the context but leaves no surface.
  glDeleteRenderTarget(second);
  EXPECT_EQ(gl_current_context, c);
  EXPECT_EQ(gl_render_target_count, 1);
  EXPECT_EQ(c->zb, nullptr);
  glMakeRenderTargetCurrent(target, 0);
  EXPECT_EQ(c->zb, target->surfaces[0]);

  glDeleteRenderTarget(target);
  target = nullptr;
  EXPECT_EQ(gl_current_context, nullptr);
  EXPECT_EQ(glGetCurrentContext(), nullptr);
  EXPECT_EQ(gl_render_target_count, 0);
  EXPECT_EQ(gl_test::block_table(), before);
}

TEST_F(RenderTargets, APictureOfOddWidthIsWrittenOnlyWithinItsPixels) {
  // 21 x 9: on a picture of exactly 189 pixels on the heap (the sanitizers and valgrind see any
  // write past it), and on one with a guard after it; rows lie 21 pixels apart. A clear, then a
  // point in the last pixel and a line down the last column.
  constexpr int32_t kOddWidth = 21, kRows = 9;
  auto draw = [](uint16_t* pixels) {
    uint16_t* buffers[1] = {pixels};
    RenderTarget* odd = glCreateRenderTarget(kOddWidth, kRows, buffers, 1);
    EXPECT_NE(odd, nullptr);
    if (odd == nullptr) return;
    glMakeRenderTargetCurrent(odd, 0);
    EXPECT_EQ(odd->surfaces[0]->line_size, 2 * kOddWidth);
    glViewport(0, 0, kOddWidth, kRows);
    glClearColor(1, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(0, 0, 1);
    glBegin(GL_POINTS);
    glVertex2f(pipeline_test::ndc_x(kOddWidth - 1, kOddWidth),
               pipeline_test::ndc_y(kRows - 1, kRows));
    glEnd();
    glColor3f(0, 1, 0);
    glBegin(GL_LINES);
    glVertex2f(pipeline_test::ndc_x(kOddWidth - 1, kOddWidth), pipeline_test::ndc_y(0, kRows));
    glVertex2f(pipeline_test::ndc_x(kOddWidth - 1, kOddWidth),
               pipeline_test::ndc_y(kRows - 2, kRows));
    glEnd();
    glDeleteRenderTarget(odd);
  };
  std::vector<uint16_t> expected(kOddWidth * kRows, 0xF800);
  for (int32_t y = 0; y < kRows - 1; ++y) expected[y * kOddWidth + kOddWidth - 1] = 0x07E0;
  expected.back() = 0x001F;
  std::vector<uint16_t> exact(kOddWidth * kRows, 0x5A5A);
  draw(exact.data());
  EXPECT_EQ(exact, expected);
  gl_test::TargetPicture guarded(kOddWidth, kRows, 0x5A5A);
  draw(guarded.pixels.data());
  expected.resize(guarded.pixels.size(), 0x5A5A);
  EXPECT_EQ(guarded.pixels, expected);
  EXPECT_TRUE(gl_test::save_picture("odd-width-target", exact.data(), kOddWidth, kRows, kOddWidth));
}

TEST_F(RenderTargets, ResizeMovesEverySurfaceButKeepsTheStoredSize) {
  std::vector<uint16_t> bigger(64 * 8, 0);
  uint16_t* buffers[1] = {bigger.data()};
  glResizeRenderTarget(target, 66, 8, buffers);
  EXPECT_EQ(target->width, kWidth);
  EXPECT_EQ(target->height, kHeight);
  EXPECT_EQ(target->surfaces[0]->width, 64);
  EXPECT_EQ(target->surfaces[0]->height, 8);
  EXPECT_EQ(target->surfaces[0]->picture, reinterpret_cast<uint8_t*>(bigger.data()));
  zbClear(c->zb, 0, 0, 1, 0, 0xFFFF, 0);
  EXPECT_EQ(bigger, std::vector<uint16_t>(64 * 8, 0x07E0));
  // Without buffers each surface takes a picture of its own, freed with the target.
  glResizeRenderTarget(target, 8, 8, nullptr);
  EXPECT_EQ(target->surfaces[0]->owns_picture, 1);
}

TEST_F(RenderTargets, NothingTheContextHeldRemainsAfterTheLastDeletion) {
  // Lists of one and of two blocks, numbered and generated.
  glNewList(3, GL_COMPILE);
  for (int i = 0; i < 300; ++i) glCallList(1000);
  glEndList();
  EXPECT_NE(c->list_table[3]->first_block->next, nullptr);
  EXPECT_EQ(glGenLists(5), 4u);
  // Texture objects with images, as the 2D renderer's upload makes them.
  for (GLuint handle : {7u, 263u, 0u}) {
    glBindTexture(GL_TEXTURE_2D, handle);
    c->bound_texture->images[0].pixels = static_cast<uint16_t*>(glMemAllocZero(256 * 256 * 2));
    c->bound_texture->images[3].pixels = static_cast<uint16_t*>(glMemAllocZero(64));
  }
  // Specular tables and a grown vertex buffer, as lighting and the vertex pipeline make them.
  for (int i = 0; i < 3; ++i) {
    auto* table = static_cast<GLSpecularTable*>(glMemAllocZero(sizeof(GLSpecularTable)));
    table->next = c->spec_tables;
    c->spec_tables = table;
  }
  UpperFree(c->vertices);
  c->vertices = static_cast<GLPipelineVertex*>(UpperMalloc(64 * sizeof(GLPipelineVertex)));
  c->vertex_capacity = 64;
  // A list left unfinished.
  glNewList(9, GL_COMPILE_AND_EXECUTE);
  glCallList(3);

  glDeleteRenderTarget(target);
  target = nullptr;
  EXPECT_EQ(gl_current_context, nullptr);
  EXPECT_EQ(gl_test::block_table(), before);
  // A new context starts afresh.
  uint16_t* buffers[1] = {frame.data()};
  target = glCreateRenderTarget(kWidth, kHeight, buffers, 1);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(gl_current_context->compile_flag, 0);
  EXPECT_EQ(glIsList(3), GL_FALSE);
}

TEST_F(RenderTargets, RunningOutOfMemoryLeavesNothingBehind) {
  glDeleteRenderTarget(target);
  target = nullptr;
  // The target, its two arrays, the surface and its depth buffer need five blocks; with fewer
  // blocks than the context needs on top, creation fails cleanly at each allocation in turn.
  std::vector<uint16_t> small(8 * 8);
  uint16_t* buffers[1] = {small.data()};
  bool created = false;
  for (uint32_t free_blocks = 5; !created; ++free_blocks) {
    ASSERT_LT(free_blocks, 100u);
    const std::vector<void*> taken = gl_test::leave_free_blocks(free_blocks);
    const gl_test::BlockTable full = gl_test::block_table();
    capture_stdout();
    RenderTarget* t = glCreateRenderTarget(8, 8, buffers, 1);
    captured_stdout();
    created = t != nullptr;
    if (created) {
      EXPECT_NE(gl_current_context, nullptr);
      glDeleteRenderTarget(t);
    }
    EXPECT_EQ(gl_current_context, nullptr) << free_blocks;
    EXPECT_EQ(gl_render_target_count, 0) << free_blocks;
    EXPECT_EQ(gl_test::block_table(), full) << free_blocks;
    for (void* p : taken) UpperFree(p);
  }
  EXPECT_EQ(gl_test::block_table(), before);
}

TEST_F(RenderTargets, ASurfaceThatCannotOpenEndsTheProgram) {
  const gl_test::ChildEnd end = gl_test::run_in_child([] {
    // Three blocks: the target and its arrays fit, the surface does not.
    gl_test::leave_free_blocks(3);
    std::vector<uint16_t> small(8 * 8);
    uint16_t* buffers[1] = {small.data()};
    glCreateRenderTarget(8, 8, buffers, 1);
  });
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.error_output, "Error while initializing Z buffer\nexit handler ran\n");
}

TEST_F(RenderTargets, MatrixPrintingShowsColumnsPerLine) {
  SllMat4 m;
  for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = sllFromInt(i) + (SLL_ONE >> 1);
  capture_stderr();
  glPrintMatrix(&m);
  EXPECT_EQ(captured_stderr(),
            "0.500000 4.500000 8.500000 12.500000\n"
            "1.500000 5.500000 9.500000 13.500000\n"
            "2.500000 6.500000 10.500000 14.500000\n"
            "3.500000 7.500000 11.500000 15.500000\n");
}

}  // namespace
