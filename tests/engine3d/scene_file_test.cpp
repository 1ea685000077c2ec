// Scene files: scenes written by the tests (settings text, BMP and PNG images, text models)
// loaded into a slot, the folder their entries come from, the texture numbers, every failure
// road, and a scene that comes out of a media pack.
#include "engine3d/scene_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine3d/rainbows3d.h"
#include "gfx2d/color565.h"
#include "runtime/files/media_pack.h"
#include "tests/engine3d/mesh_test_support.h"
#include "tests/engine3d/scene_test_support.h"
#include "tests/support/captured_output.h"
#include "tests/support/pack_writer.h"
#include "tests/support/png_file_writer.h"
#include "tests/support/test_folder.h"

namespace {

using scene_test::printed_ops;
using Strings = std::vector<std::string>;

void write_text(const std::string& path, const std::string& text) {
  ASSERT_TRUE(write_file(path, std::vector<uint8_t>(text.begin(), text.end()))) << path;
}

// 0xRRGGBB pixels, top row first.
using Pixels = std::vector<uint32_t>;

// A 24-bit bottom-up BMP file of the pixels.
std::vector<uint8_t> bmp_bytes(int32_t w, int32_t h, const Pixels& px) {
  const uint32_t row = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
  std::vector<uint8_t> out(54, 0);
  const auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put(2, 54 + row * h, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(w), 4);
  put(22, static_cast<uint32_t>(h), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int32_t y = h - 1; y >= 0; --y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t p = px[static_cast<size_t>(y * w + x)];
      out.push_back(static_cast<uint8_t>(p));
      out.push_back(static_cast<uint8_t>(p >> 8));
      out.push_back(static_cast<uint8_t>(p >> 16));
    }
    for (uint32_t pad = static_cast<uint32_t>(w) * 3; pad < row; ++pad) out.push_back(0);
  }
  return out;
}

void write_bmp(const std::string& path, int32_t w, int32_t h, const Pixels& px) {
  ASSERT_TRUE(write_file(path, bmp_bytes(w, h, px))) << path;
}

void write_png_image(const std::string& path, int32_t w, int32_t h, const Pixels& px) {
  PngFields png;
  png.width = static_cast<uint32_t>(w);
  png.height = static_cast<uint32_t>(h);
  for (int32_t y = 0; y < h; ++y) {
    std::vector<uint8_t> r;
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t p = px[static_cast<size_t>(y * w + x)];
      r.push_back(static_cast<uint8_t>(p >> 16));
      r.push_back(static_cast<uint8_t>(p >> 8));
      r.push_back(static_cast<uint8_t>(p));
    }
    png.rows.push_back(r);
  }
  ASSERT_TRUE(write_png(path, png)) << path;
}

// A text model of one triangle at depth z in the colour, with texture coordinates.
std::string triangle_model(int z, int r, int g, int b) {
  return "QMDA 1.0\n3  0 0  1 0  0 1\n1  " + std::to_string(r) + " " + std::to_string(g) + " " +
         std::to_string(b) + "  3  0 0  1 1  2 2\n1  3  0 0 " + std::to_string(z) + "  1 0 " +
         std::to_string(z) + "  0 1 " + std::to_string(z) + "\n";
}

// The RGB565 texel of 0xRRGGBB.
uint16_t texel_of(uint32_t rgb) {
  return static_cast<uint16_t>(((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb & 0xFF) >> 3));
}

class SceneFiles : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    folder_ = make_test_folder("scene");
    ASSERT_FALSE(folder_.empty());
    here_ = std::make_unique<CurrentFolder>(folder_);
    ASSERT_TRUE(here_->ok());
    ASSERT_TRUE(make_folders("scenes"));
  }
  void TearDown() override {
    here_.reset();
    remove_test_folder(folder_);
    SceneTest::TearDown();
  }
  // Loads quietly (the lookups and readers report on standard output) and returns the result.
  int Load(const std::string& name, int32_t slot, const char* given = nullptr) {
    int result = -1;
    output = stdout_of([&] { result = scene->LoadObject(name.c_str(), slot, given); });
    return result;
  }
  ObjectSlot& Slot(int32_t n) { return scene->object_slots[n]; }

  std::string output;

 private:
  std::string folder_;
  std::unique_ptr<CurrentFolder> here_;
};

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;
// 0x8000FF as a file's pixel (R 0xFF, G 0x00, B 0x80): transparent in a scene's images.
constexpr uint32_t kKeyPixel = 0xFF0080;

TEST_F(SceneFiles, TwoModelsAndTheirTexturesLoadIntoTheSlot) {
  write_bmp("scenes/wall.bmp", 2, 2, {kRed, kKeyPixel, kGreen, kBlue});
  write_png_image("scenes/roof.png", 2, 1, {kWhite, kGreen});
  write_text("scenes/walls.qmd", triangle_model(0, 255, 0, 0));
  write_text("scenes/roof.qmd", triangle_model(5, 0, 0, 255));
  write_text("scenes/house.scn",
             ";QMW house\r\n[Textures]\r\nCount = 2\r\n1 = wall.bmp\r\n2 = roof.png\r\n"
             "[objects]\r\ncount=2\r\n1 = walls.qmd\r\n1TA = 1\r\n1tb = 2\r\n2=roof.qmd\r\n"
             "2ta=2\r\n");
  ASSERT_EQ(Load("scenes/house.scn", 12), 1) << output;
  ObjectSlot& slot = Slot(12);
  EXPECT_EQ(slot.loaded, 1);
  EXPECT_EQ(slot.scene_textures, 1);
  ASSERT_EQ(slot.gl_textures.used, 2);
  const GLuint wall = static_cast<GLuint>(slot.gl_textures[0]);
  const GLuint roof = static_cast<GLuint>(slot.gl_textures[1]);
  ASSERT_NE(wall, 0u);
  ASSERT_NE(roof, 0u);
  EXPECT_NE(wall, roof);
  // The image fills the 256 x 256 texture upside down: its top-left pixel is at the top-left
  // of the top texel row. The key pixel is the surfaces' colour key in the texture.
  EXPECT_EQ(scene_test::texel(wall, 0, 255), texel_of(kRed));
  EXPECT_EQ(scene_test::texel(wall, 255, 255), kDefaultColorKey);
  EXPECT_EQ(scene_test::texel(wall, 0, 0), texel_of(kGreen));
  EXPECT_EQ(scene_test::texel(wall, 200, 10), texel_of(kBlue));
  EXPECT_EQ(scene_test::texel(roof, 10, 100), texel_of(kWhite));
  EXPECT_EQ(scene_test::texel(roof, 200, 100), texel_of(kGreen));

  ASSERT_EQ(slot.meshes.used, 2);
  for (int32_t i = 0; i < 2; ++i) {
    const MeshObjectX& mesh = slot.meshes[i];
    ASSERT_EQ(mesh.frames.used, 1) << i;
    EXPECT_EQ(mesh.frames[0].render_vertices.used, 3) << i;
    EXPECT_EQ(mesh.work_vertices.used, 3) << i;
    EXPECT_GT(mesh.frames[0].radius, 0.0f) << i;
  }
  EXPECT_NEAR(slot.meshes[1].frames[0].render_vertices[0].position.z, 5.0f, 0.05f);
  EXPECT_EQ(slot.meshes[0].texture_index_a, 0);
  EXPECT_EQ(slot.meshes[0].texture_index_b, 1);
  EXPECT_EQ(slot.meshes[1].texture_index_a, 1);
  EXPECT_EQ(slot.meshes[1].texture_index_b, 0);

  // Drawing binds each mesh's own texture.
  renderer->bound_slot = -1;
  const Strings binds = scene_test::only(printed_ops([&] { scene->DrawObject(12, 0, 0, 0.0f, 0); }),
                                         {"glBindTexture"});
  EXPECT_EQ(binds, printed_ops([&] {
              glBindTexture(GL_TEXTURE_2D, wall);
              glBindTexture(GL_TEXTURE_2D, wall);
              glBindTexture(GL_TEXTURE_2D, roof);
              glBindTexture(GL_TEXTURE_2D, roof);
            }));

  // The textures belong to the slot: emptying it deletes them.
  scene->StartObject(12, 1);
  EXPECT_FALSE(scene_test::texture_exists(wall));
  EXPECT_FALSE(scene_test::texture_exists(roof));
}

TEST_F(SceneFiles, EntriesComeFromTheFolderOfTheNameGiven) {
  const std::string scene_text =
      ";QMW\n[textures]\ncount=1\n1=t.bmp\n[objects]\ncount=1\n1=m.qmd\n";
  struct Case {
    std::string name;    // of the scene file
    std::string folder;  // where its entries are looked for
  };
  // A name without a separator looks in the current folder; a backslash is a separator too
  // (on this system it is part of the file names themselves).
  const Case cases[] = {{"scenes/house.scn", "scenes/"},
                        {"house.scn", ""},
                        {"C:\\objects\\house.scn", "C:\\objects\\"}};
  int32_t slot = 30;
  for (const Case& c : cases) {
    write_text(c.name, scene_text);
    write_bmp(c.folder + "t.bmp", 1, 1, {kBlue});
    write_text(c.folder + "m.qmd", triangle_model(1, 9, 9, 9));
    ASSERT_EQ(Load(c.name, slot), 1) << c.name;
    ASSERT_EQ(Slot(slot).gl_textures.used, 1);
    EXPECT_NE(Slot(slot).gl_textures[0], 0) << c.name << output;
    ASSERT_EQ(Slot(slot).meshes.used, 1);
    EXPECT_EQ(Slot(slot).meshes[0].frames.used, 1) << c.name << output;
    ++slot;
  }
  // A resolved path elsewhere with the name the program gave: the entries follow the name.
  write_text("elsewhere.tmp", scene_text);
  ASSERT_EQ(Load("elsewhere.tmp", slot, "scenes/house.scn"), 1);
  EXPECT_NE(Slot(slot).gl_textures[0], 0) << output;
}

TEST_F(SceneFiles, TextureNumbersCountFromOneAndCountsAreTruncated) {
  write_text("numbers.scn",
             ";QMW\n[textures]\ncount=2.9\n[objects]\ncount=6\n1ta=1\n3ta=3\n4ta=-1\n5ta=2.9\n"
             "6ta=0\n6tb=5\n");
  ASSERT_EQ(Load("numbers.scn", 3), 1);
  EXPECT_EQ(Slot(3).gl_textures.used, 2);
  EXPECT_EQ(Slot(3).gl_textures[0], 0);  // no file named: no texture
  ASSERT_EQ(Slot(3).meshes.used, 6);
  const int32_t want_a[] = {0, 0, 2, -1, 1, 0};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(Slot(3).meshes[i].texture_index_a, want_a[i]) << i;
  EXPECT_EQ(Slot(3).meshes[5].texture_index_b, 4);
  // Meshes without a model draw nothing, whatever their texture numbers.
  EXPECT_TRUE(scene_test::only(printed_ops([&] { scene->DrawObject(3, 0, 0, 0, 0); }), {"glBegin"})
                  .empty());
}

TEST_F(SceneFiles, TheBmpReaderComesFirstAndThePngReaderSecond) {
  write_bmp("bmp-named.png", 1, 1, {kRed});
  write_png_image("png-named.bmp", 1, 1, {kGreen});
  write_text("junk.bmp", "neither");
  write_text("readers.scn",
             ";QMW\n[textures]\ncount=3\n1=bmp-named.png\n2=png-named.bmp\n3=junk.bmp\n");
  ASSERT_EQ(Load("readers.scn", 4), 1);
  ASSERT_EQ(Slot(4).gl_textures.used, 3);
  EXPECT_EQ(scene_test::texel(static_cast<GLuint>(Slot(4).gl_textures[0]), 9, 9), texel_of(kRed));
  EXPECT_EQ(scene_test::texel(static_cast<GLuint>(Slot(4).gl_textures[1]), 9, 9), texel_of(kGreen));
  EXPECT_EQ(Slot(4).gl_textures[2], 0);
}

TEST_F(SceneFiles, FailuresLeaveAnOrderlySlotAndNeverCrash) {
  write_bmp("ok.bmp", 1, 1, {kRed});
  write_text("ok.qmd", triangle_model(0, 1, 2, 3));
  std::string junk = ";QMW";
  for (int i = 0; i < 600; ++i) junk.push_back(static_cast<char>((i * 73 + 11) % 256));
  struct Case {
    const char* what;
    std::string text;
    int32_t textures, meshes;  // what the slot holds afterwards
    int32_t named_textures;    // textures with a GL name
    int32_t drawn_meshes;      // meshes with a frame
  };
  const Case cases[] = {
      {"missing texture", ";QMW\n[textures]\ncount=2\n1=gone.bmp\n2=ok.bmp\n", 2, 0, 1, 0},
      {"missing model", ";QMW\n[objects]\ncount=2\n1=gone.qmd\n2=ok.qmd\n", 0, 2, 0, 1},
      {"junk after the mark", junk, 0, 0, 0, 0},
      {"the mark alone", ";QMW", 0, 0, 0, 0},
      {"negative counts", ";QMW\n[textures]\ncount=-4\n[objects]\ncount=-1e300\n", 0, 0, 0, 0},
      {"a count past every entry", ";QMW\n[textures]\ncount=1e12\n1=ok.bmp\n", kMaxSceneEntries, 0,
       1, 0},
      {"an entry name past the path room",
       ";QMW\n[objects]\ncount=1\n1=" + std::string(2000, 'x') + "\n", 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    write_text("case.scn", c.text);
    ASSERT_EQ(Load("case.scn", 40), 1) << c.what;
    const ObjectSlot& slot = Slot(40);
    EXPECT_EQ(slot.scene_textures, 1) << c.what;
    EXPECT_EQ(slot.gl_textures.used, c.textures) << c.what;
    EXPECT_EQ(slot.meshes.used, c.meshes) << c.what;
    int32_t named = 0, drawn = 0;
    for (int32_t i = 0; i < slot.gl_textures.used; ++i) named += slot.gl_textures[i] != 0;
    for (int32_t i = 0; i < slot.meshes.used; ++i) drawn += slot.meshes[i].frames.used > 0;
    EXPECT_EQ(named, c.named_textures) << c.what;
    EXPECT_EQ(drawn, c.drawn_meshes) << c.what;
    printed_ops([&] { scene->DrawObject(40, 0, 0, 0, 0); });
  }
  // A slot outside the table: nothing loads and no slot changes.
  write_text("case.scn", ";QMW\n[textures]\ncount=1\n1=ok.bmp\n");
  for (int32_t slot : {-1, kObjectSlots}) EXPECT_EQ(Load("case.scn", slot), 0);
  for (const ObjectSlot& s : scene->object_slots) ASSERT_NE(s.gl_textures.used, 1);
}

TEST_F(SceneFiles, ASceneFromAMediaPackIsReadFromItsUnpackedFile) {
  const std::string scene_text =
      ";QMW\n[textures]\ncount=1\n1=skin.png\n[objects]\ncount=1\n1=body.qmd\n";
  std::vector<uint8_t> png_bytes;
  write_png_image("skin-source.png", 1, 1, {kBlue});
  png_bytes = read_file("skin-source.png");
  const std::string model = triangle_model(2, 0, 200, 0);
  PackWriter writer(false);
  writer.AddEntry("hero.scn", std::vector<uint8_t>(scene_text.begin(), scene_text.end()));
  writer.AddEntry("skin.png", png_bytes);
  writer.AddEntry("body.qmd", std::vector<uint8_t>(model.begin(), model.end()));
  ASSERT_TRUE(write_file("media.pak", writer.Finish()));

  MediaPack* const saved = media_packs[1];
  media_packs[1] = create_media_pack();
  ASSERT_NE(media_packs[1], nullptr);
  std::snprintf(media_packs[1]->pack_path, sizeof media_packs[1]->pack_path, "media.pak");
  // As the load command does: the name resolved first, the resolved path loaded.
  char resolved[kMediaPathSize];
  stdout_of([&] { ASSERT_EQ(resolve_media_file(media_packs[1], "models/hero.scn", resolved), 1); });
  EXPECT_NE(std::string(resolved), "models/hero.scn");
  ASSERT_EQ(Load(resolved, 8, "models/hero.scn"), 1);
  ASSERT_EQ(Slot(8).gl_textures.used, 1);
  EXPECT_EQ(scene_test::texel(static_cast<GLuint>(Slot(8).gl_textures[0]), 0, 0), texel_of(kBlue))
      << output;
  ASSERT_EQ(Slot(8).meshes.used, 1);
  EXPECT_EQ(Slot(8).meshes[0].frames.used, 1) << output;
  delete_media_pack(media_packs[1]);
  media_packs[1] = saved;
}

}  // namespace
