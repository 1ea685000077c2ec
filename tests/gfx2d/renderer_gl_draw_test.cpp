// The 2D renderer's GL drawing on the host model: polygon lists through the commands (colours,
// the colour factor, textures with their key texels), the GL frame buffer and the frame that
// shows it, billboards and 3D text at known positions, and the binding each of them keeps.
// Pictures are compared with images built here from the geometry and saved as PNG files.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/gp2x_display.h"
#include "gfx2d/commands_2d.h"
#include "gfx2d/opengl_rainbows.h"
#include "gfx2d/polygon_list.h"
#include "gl/gl_context.h"
#include "gl/gl_test_access.h"
#include "gl/gl_textures.h"
#include "runtime/core/rt_string.h"
#include "tests/gfx2d/image_fixtures.h"
#include "tests/gfx2d/render2d_test_support.h"
#include "tests/gl/gl_test_support.h"

namespace {

// The back buffer when the display opened, which the GL renderer draws into until a flip.
constexpr uint32_t kGlBuffer = 0x3381000;

constexpr uint16_t kRed = 0xF800;
constexpr uint16_t kGreen = 0x07E0;
constexpr uint16_t kBlue = 0x001F;
constexpr uint16_t kWhite = 0xFFFF;
constexpr uint16_t kKey = 0xF810;

// An expected picture: an exact colour per pixel, or kAny where any colour of the drawing is
// right (edges where the nearest texel may fall on either side).
constexpr int32_t kAny = -1;
using Expected = std::vector<int32_t>;

Expected blank(int32_t colour = 0) { return Expected(kTestScreenW * kTestScreenH, colour); }

// Sets the pixels x0..x1, y0..y1 (inclusive).
void fill(Expected* e, int x0, int y0, int x1, int y1, int32_t v) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) (*e)[y * kTestScreenW + x] = v;
  }
}

::testing::AssertionResult matches(const std::vector<uint16_t>& got, const Expected& want,
                                   const std::vector<uint16_t>& drawing_colours) {
  int wrong = 0;
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  for (size_t i = 0; i < want.size(); ++i) {
    bool ok = want[i] == got[i];
    if (want[i] == kAny) {
      ok = false;
      for (uint16_t c : drawing_colours) ok = ok || got[i] == c;
    }
    if (!ok && ++wrong <= 6) {
      failure << "(" << i % kTestScreenW << ", " << i / kTestScreenW << "): got 0x" << std::hex
              << got[i] << " want " << (want[i] == kAny ? "a drawing colour" : "0x")
              << (want[i] == kAny ? 0 : want[i]) << std::dec << "; ";
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return failure << wrong << " pixels differ";
}

void save(const std::string& name, const std::vector<uint16_t>& frame) {
  EXPECT_TRUE(gl_test::save_picture("renderer-gl-" + name, frame.data(), kTestScreenW, kTestScreenH,
                                    kTestScreenW));
}

// A BMP sprite of w x h pixels, colour(x, y) each, loaded into the slot with the command.
template <typename ColourAt>
void load_sprite(int32_t slot, int w, int h, ColourAt colour) {
  std::vector<Rgba> px;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) px.push_back(colour(x, y));
  }
  const std::string path = render2d_temp_dir() + "/sprite.bmp";
  ASSERT_TRUE(write_file(path, make_bmp(bmp_from_pixels(w, h, 24, px, false))));
  cmd_load_sprite(slot, RtString(path.c_str()));
  ASSERT_NE(renderer_2d->sprites[slot].pixels, nullptr);
}

// Window column and row of pixel position p over n pixels: the GL viewport maps 0..n onto
// 0..n - 0.5 (whole pixels toward zero).
int window_at(int p, int n) { return static_cast<int>(p * (n - 0.5) / n); }

class RendererGl : public Render2D {
 protected:
  void SetUp() override {
    Render2D::SetUp();
    init_renderer_globals();
    cmd_set_alpha_mode(0.0);
    // GL state as a fresh context has it, and the GL buffer and depth cleared.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, kTestScreenW, kTestScreenH);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    r->BindSpriteTexture(-1, -1, 0, nullptr);
  }

  // A projection with GL units as pixels, y upwards from the bottom edge.
  static void pixel_projection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, kTestScreenW, 0.0, kTestScreenH, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }

  // The rectangle (x0, y0) .. (x1, y1) as a polygon in one colour, texture positions from the
  // sprite's corners (w x h).
  static void rectangle(int x0, int y0, int x1, int y1, uint32_t colour, int w = 0, int h = 0) {
    cmd_polygon_vertex(x0, y0, 0, 0, colour);
    cmd_polygon_vertex(x1, y0, w, 0, colour);
    cmd_polygon_vertex(x1, y1, w, h, colour);
    cmd_polygon_vertex(x0, y1, 0, h, colour);
  }
};

}  // namespace

TEST_F(RendererGl, ColouredPolygonsTakeTheVertexColourTimesTheColourFactor) {
  // The rasteriser keeps 5, 6 and 5 bits of floor(c x 63488) + 1024, floor(c x 64512) + 512 and
  // floor(c x 63488) + 1024.
  const struct {
    uint32_t colour;
    double alpha_mode;
    uint16_t pixel;
  } cases[] = {
      {0x0000FF, 0.0, kRed},    {0xFFFFFF, 0.0, kWhite},  {0xFFFFFF, 0.5, 0x8410},
      {0xFFFFFF, -1.0, kWhite}, {0x00FF00, 0.25, 0x0200}, {0x8000FF, 0.0, kKey},
  };
  for (const auto& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    cmd_set_alpha_mode(c.alpha_mode);
    cmd_begin_polygon(-1);
    rectangle(40, 30, 200, 120, c.colour);
    cmd_end_polygon();
    Expected want = blank();
    fill(&want, window_at(40, kTestScreenW), window_at(30, kTestScreenH),
         window_at(200, kTestScreenW), window_at(120, kTestScreenH), c.pixel);
    EXPECT_TRUE(matches(frame_at(kGlBuffer), want, {})) << std::hex << c.colour;
    // Black-purple is the one colour whose vertices carry alpha 0; it is still drawn.
    EXPECT_EQ(polygon_list.items[0].alpha, c.colour == 0x8000FF ? 0.0f : 1.0f);
  }
  save("coloured", frame_at(kGlBuffer));
}

TEST_F(RendererGl, TexturedPolygonShowsTheSpriteWithItsKeyTexels) {
  // A 64 x 32 sprite in quadrants: red, green above; blue and black-purple (the key) below.
  load_sprite(77, 64, 32, [](int x, int y) {
    if (y < 16) return x < 32 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255};
    return x < 32 ? Rgba{0, 0, 255, 255} : Rgba{255, 0, 128, 255};
  });
  cmd_begin_polygon(77);
  rectangle(40, 30, 200, 110, 0xFFFFFF, 64, 32);
  // Texture positions in sprite pixels become fractions of the image, v counted from the top.
  const PolygonVertex& corner = polygon_list.items[1];
  EXPECT_EQ(corner.u, 1.0f);
  EXPECT_EQ(corner.v, 1.0f);
  EXPECT_EQ(polygon_list.items[2].v, 0.0f);
  EXPECT_EQ(corner.y, -30.0f);
  cmd_end_polygon();

  const int x0 = window_at(40, kTestScreenW), x1 = window_at(200, kTestScreenW);
  const int y0 = window_at(30, kTestScreenH), y1 = window_at(110, kTestScreenH);
  const int xm = (x0 + x1 + 1) / 2, ym = (y0 + y1 + 1) / 2;
  Expected want = blank();
  fill(&want, x0, y0, xm - 1, ym - 1, kRed);
  fill(&want, xm, y0, x1, ym - 1, kGreen);
  fill(&want, x0, ym, xm - 1, y1, kBlue);
  fill(&want, xm, ym, x1, y1, kKey);
  // The quadrant seams and the outer ring (where coordinates 1.0 wrap to the other edge).
  fill(&want, xm - 2, y0, xm + 1, y1, kAny);
  fill(&want, x0, ym - 2, x1, ym + 1, kAny);
  fill(&want, x0, y0, x1, y0, kAny);
  fill(&want, x0, y1, x1, y1, kAny);
  fill(&want, x0, y0, x0, y1, kAny);
  fill(&want, x1, y0, x1, y1, kAny);
  const std::vector<uint16_t> got = frame_at(kGlBuffer);
  save("textured", got);
  EXPECT_TRUE(matches(got, want, {kRed, kGreen, kBlue, kKey}));
  cmd_load_sprite(77, RtString());
}

TEST_F(RendererGl, AFanNeedsThreeVerticesAndTheListOutlivesTheDraw) {
  cmd_begin_polygon(-1);
  EXPECT_GE(polygon_list.capacity, 8);
  cmd_polygon_vertex(40, 30, 0, 0, 0xFFFFFF);
  cmd_polygon_vertex(200, 30, 0, 0, 0xFFFFFF);
  cmd_end_polygon();
  const std::vector<uint16_t> black(kTestScreenW * kTestScreenH, 0);
  EXPECT_TRUE(frames_equal(frame_at(kGlBuffer), black));

  // The third vertex completes one triangle; drawing again draws the kept list again.
  cmd_polygon_vertex(40, 120, 0, 0, 0xFFFFFF);
  cmd_end_polygon();
  EXPECT_EQ(polygon_list.used, 3);
  const std::vector<uint16_t> got = frame_at(kGlBuffer);
  EXPECT_EQ(got[40 * kTestScreenW + 45], kWhite);  // inside, near the right angle
  EXPECT_EQ(got[110 * kTestScreenW + 180], 0);     // beyond the long edge
  cmd_end_polygon();
  EXPECT_EQ(polygon_list.used, 3);
  cmd_begin_polygon(-1);
  EXPECT_EQ(polygon_list.used, 0);
}

TEST_F(RendererGl, GlDrawingGoesToTheBackBufferOfEveryFrame) {
  if (back_phys != kGlBuffer) r->ShowScreen();
  ASSERT_EQ(back_phys, kGlBuffer);
  fill_back(0);
  load_sprite(78, 8, 8, [](int, int) { return Rgba{0, 0, 255, 255}; });
  cmd_draw_sprite(78, 250, 150);
  cmd_begin_polygon(-1);
  rectangle(40, 30, 200, 120, 0x0000FF);
  cmd_end_polygon();
  Expected want = blank();
  fill(&want, window_at(40, kTestScreenW), window_at(30, kTestScreenH),
       window_at(200, kTestScreenW), window_at(120, kTestScreenH), kRed);
  fill(&want, 250, 150, 257, 157, kBlue);
  ASSERT_TRUE(matches(frame_at(kGlBuffer), want, {}));

  r->ShowScreen();
  EXPECT_EQ(front_phys, kGlBuffer);
  EXPECT_TRUE(matches(shown_frame(), want, {}));

  // The next frame's GL drawing goes with its 2D drawing to the other buffer, which the next
  // flip shows; the buffer on the screen stays as it was shown.
  cmd_draw_sprite(78, 100, 150);
  cmd_begin_polygon(-1);
  rectangle(10, 10, 20, 20, 0xFF0000);
  cmd_end_polygon();
  EXPECT_TRUE(matches(frame_at(kGlBuffer), want, {}));
  Expected next = blank();
  fill(&next, window_at(10, kTestScreenW), window_at(10, kTestScreenH), window_at(20, kTestScreenW),
       window_at(20, kTestScreenH), kBlue);
  fill(&next, 100, 150, 107, 157, kBlue);
  r->ShowScreen();
  EXPECT_NE(front_phys, kGlBuffer);
  EXPECT_TRUE(matches(shown_frame(), next, {}));
  save("shown", shown_frame());
  cmd_load_sprite(78, RtString());
}

TEST_F(RendererGl, AlphaModeFactorScalesTheGlColour) {
  const struct {
    double alpha_mode;
    uint16_t pixel;
  } cases[] = {{0.5, 0x8410}, {-1.0, kWhite}, {0.0, kWhite}};
  for (const auto& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A red polygon first: drawing it leaves the GL colour at the factor, not at red.
    cmd_set_alpha_mode(c.alpha_mode);
    cmd_begin_polygon(-1);
    rectangle(200, 200, 210, 210, 0x0000FF);
    cmd_end_polygon();
    pixel_projection();
    glBegin(GL_TRIANGLES);
    glVertex3f(10, 230, 0);
    glVertex3f(100, 230, 0);
    glVertex3f(10, 140, 0);
    glEnd();
    EXPECT_EQ(frame_at(kGlBuffer)[20 * kTestScreenW + 20], c.pixel) << c.alpha_mode;
  }
}

TEST_F(RendererGl, BillboardStandsOnItsPointFacingTheCamera) {
  // 32 x 16: white above, green below.
  load_sprite(79, 32, 16, [](int, int y) {
    return y < 8 ? Rgba{255, 255, 255, 255} : Rgba{0, 255, 0, 255};
  });
  pixel_projection();
  // A camera turned a quarter round the view axis: its right is -y and its up is +x in the
  // model, and the model point (100, 50) lies at (150, 100) on the screen.
  glTranslatef(200.0f, 0.0f, 0.0f);
  glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
  r->BindSpriteTexture(12, 13, 0, nullptr);
  r->DrawSpriteBillboard(79, 100.0f, 50.0f, 0.0f, 2.0f);
  EXPECT_EQ(r->bound_slot, 12);
  EXPECT_EQ(r->bound_slot2, 13);
  // Slot 12 is empty: bound again with name 0, texturing on with no image.
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  ASSERT_NE(gl_bound_texture(), nullptr);
  EXPECT_EQ(gl_bound_texture()->handle, 0);
  // On the screen: a = 16 on each side of x 150, b = 16 up from y 100 (GL units, y up).
  const int x0 = window_at(134, kTestScreenW), x1 = window_at(166, kTestScreenW);
  const int y0 = window_at(kTestScreenH - 116, kTestScreenH);
  const int y1 = window_at(kTestScreenH - 100, kTestScreenH);
  const int ym = (y0 + y1 + 1) / 2;
  Expected want = blank();
  fill(&want, x0, y0, x1, ym - 1, kWhite);
  fill(&want, x0, ym, x1, y1, kGreen);
  fill(&want, x0, ym - 1, x1, ym, kAny);
  fill(&want, x0, y0, x1, y0, kAny);
  const std::vector<uint16_t> got = frame_at(kGlBuffer);
  save("billboard", got);
  EXPECT_TRUE(matches(got, want, {kWhite, kGreen}));
  cmd_load_sprite(79, RtString());
}

TEST_F(RendererGl, NothingBehindTheCameraIsDrawn) {
  load_sprite(79, 32, 16, [](int, int) { return Rgba{255, 255, 255, 255}; });
  load_sprite(65520, 128, 64, [](int, int) { return Rgba{255, 255, 255, 255}; });
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-1.0, 1.0, -1.0, 1.0, 1.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_LIGHTING);
  fill_back(0);
  const std::vector<uint16_t> black(kTestScreenW * kTestScreenH, 0);
  for (float z : {0.0f, 5.0f}) {  // on the camera plane (w = 0) and behind it
    r->DrawSpriteBillboard(79, 0.0f, 0.0f, z, 1.0f);
    r->DrawText3D(0, "AB", 0.0f, 0.0f, z, 1.0f);
    r->DrawText3D(0, "AB", 0.0f, 0.0f, z, 0.0f);
    EXPECT_TRUE(frames_equal(frame_at(kGlBuffer), black)) << z;
    EXPECT_TRUE(frames_equal(back_frame(), black)) << z;
    EXPECT_EQ(r->bound_slot, -1);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  }
  glDisable(GL_LIGHTING);
  cmd_load_sprite(79, RtString());
  cmd_load_sprite(65520, RtString());
}

TEST_F(RendererGl, TextIn3DIsOneGlyphQuadPerByteCentredOnThePoint) {
  // A 128 x 64 font image of 8 x 8 cells: 'A' (column 1, row 4) red, 'B' (column 2) blue.
  load_sprite(65520, 128, 64, [](int x, int y) {
    if (y / 8 == 4 && x / 8 == 1) return Rgba{255, 0, 0, 255};
    if (y / 8 == 4 && x / 8 == 2) return Rgba{0, 0, 255, 255};
    return Rgba{255, 255, 255, 255};
  });
  pixel_projection();
  glEnable(GL_LIGHTING);
  // Size 2: quads 2 x 128 / 16 = 16 units wide and high, side by side, centred on x 160 (an
  // odd count by half a quad).
  const struct {
    const char* text;
    int left;
  } cases[] = {{"AB", 144}, {"BAB", 136}, {"A", 152}};
  for (const auto& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    r->BindSpriteTexture(-1, -1, 0, nullptr);
    r->DrawText3D(0, c.text, 160.0f, 100.0f, 0.0f, 2.0f);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(r->bound_slot, -1);
    const int y0 = window_at(kTestScreenH - 116, kTestScreenH);
    const int y1 = window_at(kTestScreenH - 100, kTestScreenH);
    Expected want = blank();
    const int n = static_cast<int>(std::string(c.text).size());
    for (int i = 0; i < n; ++i) {
      const int x0 = window_at(c.left + 16 * i, kTestScreenW);
      const int x1 = window_at(c.left + 16 * (i + 1), kTestScreenW);
      fill(&want, x0, y0, x1, y1, c.text[i] == 'A' ? kRed : kBlue);
      // The quads' edges may take a texel of the neighbouring cell.
      fill(&want, x0, y0, x0 + 1, y1, kAny);
      fill(&want, x1 - 1, y0, x1, y1, kAny);
      fill(&want, x0, y0, x1, y0, kAny);
      fill(&want, x0, y1, x1, y1, kAny);
    }
    const std::vector<uint16_t> got = frame_at(kGlBuffer);
    save(std::string("text3d-") + c.text, got);
    EXPECT_TRUE(matches(got, want, {kRed, kBlue, kWhite})) << c.text;
  }
  glDisable(GL_LIGHTING);
  cmd_load_sprite(65520, RtString());
}

TEST_F(RendererGl, TextAtSizeZeroIsPrintedCentredOnTheProjectedPoint) {
  load_sprite(65520, 128, 64, [](int, int) { return Rgba{255, 255, 255, 255}; });
  pixel_projection();
  // (161.5, 120.5) projects to the screen point (161.5, 119.5) (y down); the text is centred
  // with the glyph size of slot 65520 (8 x 8) and stands on that point.
  r->PrintText(0, "AB", 161.5f - 8, 119.5f - 8);
  const std::vector<uint16_t> want = back_frame();
  fill_back(0);
  r->DrawText3D(0, "AB", 161.5f, 120.5f, 0.0f, 0.0f);
  EXPECT_TRUE(frames_equal(back_frame(), want));
  EXPECT_NE(want, std::vector<uint16_t>(kTestScreenW * kTestScreenH, 0));
  cmd_load_sprite(65520, RtString());
}

TEST_F(RendererGl, PolygonKeepsTheBindingItFound) {
  load_sprite(80, 4, 4, [](int, int) { return Rgba{0, 255, 0, 255}; });
  r->BindSpriteTexture(80, 81, 0, nullptr);
  const GLuint name = static_cast<GLuint>(r->texture_names[80].first);
  ASSERT_NE(name, 0u);
  EXPECT_EQ(sprite_gl_texture(80), static_cast<int32_t>(name));
  cmd_begin_polygon(-1);
  rectangle(40, 30, 200, 120, 0xFFFFFF);
  cmd_end_polygon();
  EXPECT_EQ(r->bound_slot, 80);
  EXPECT_EQ(r->bound_slot2, 81);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  ASSERT_NE(gl_bound_texture(), nullptr);
  EXPECT_EQ(gl_bound_texture()->handle, static_cast<int32_t>(name));
  // The polygon itself was drawn untextured.
  EXPECT_EQ(frame_at(kGlBuffer)[50 * kTestScreenW + 100], kWhite);
  cmd_load_sprite(80, RtString());
}

TEST_F(RendererGl, AGrabDropsTheSlotsTextureAndTheNextBindUploadsTheNewPicture) {
  // Grabs a screen of one colour into slot 82 and binds it; the slot's texture name.
  const auto grab_and_bind = [this](uint16_t colour) {
    fill_back(colour);
    cmd_grab_sprite(82, 0, 0, 16, 16);
    r->BindSpriteTexture(82, -1, 0, nullptr);
    const GLuint name = static_cast<GLuint>(r->texture_names[82].first);
    const GLTextureObject* object = gl_peek_texture_object(name);
    EXPECT_TRUE(object != nullptr && object->images[0].pixels[0] == colour) << colour;
    return name;
  };
  const GLuint first = grab_and_bind(kRed);
  // A second bind of the same picture keeps its texture.
  r->BindSpriteTexture(82, -1, 0, nullptr);
  EXPECT_EQ(static_cast<GLuint>(r->texture_names[82].first), first);
  // Grabbed again: the old texture is deleted and the bind uploads the new picture.
  const GLuint second = grab_and_bind(kBlue);
  EXPECT_TRUE(gl_peek_texture_object(first) == nullptr || first == second);

  // Grabbed wholly off the screen the slot has no picture: it binds no texture.
  cmd_grab_sprite(82, -100, -100, 16, 16);
  r->BindSpriteTexture(82, -1, 0, nullptr);
  ASSERT_NE(gl_bound_texture(), nullptr);
  EXPECT_EQ(gl_bound_texture()->handle, 0);
  cmd_load_sprite(82, RtString());
}
