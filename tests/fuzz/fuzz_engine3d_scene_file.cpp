// Fuzzes scene-file loading over arbitrary settings text after the ";QMW" mark: counts, entry
// names and texture numbers of every kind, with a folder that holds a BMP and a PNG image and a
// text model for the entries to find. The slot is loaded through the scene's LoadObject on a
// GL context and drawn; it must never crash or leak upper memory, and what it holds must be
// in order: the counts within their limits, every texture name one the GL knows (or 0), every
// mesh whole triangles.
#include <GL/gl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine3d/rainbows3d.h"
#include "engine3d/scene_file.h"
#include "gfx2d/opengl_rainbows.h"
#include "gl/gl_display_context.h"
#include "gl/gl_test_access.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/png_file_writer.h"
#include "upper/upper_memory.h"

namespace {

constexpr int32_t kSide = 16;
uint16_t picture[kSide * kSide];
OpenGLRainbows* renderer = nullptr;
Rainbows3D* scene = nullptr;
std::string folder;

void write_bytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The entries the scenes may name: a.bmp (2 x 2, 24 bits), b.png (1 x 2) and m.qmd.
void write_entries() {
  std::string bmp = std::string("BM") + std::string(52, '\0');
  const auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i));
  };
  put(2, 54 + 16);
  put(10, 54);
  put(14, 40);
  put(18, 2);
  put(22, 2);
  bmp[26] = 1;
  bmp[28] = 24;
  bmp += std::string("\x00\x00\xff\x80\x00\xff\0\0", 8) +
         std::string("\xff\x00\x00\x00\xff\x00\0\0", 8);
  write_bytes(folder + "a.bmp", bmp);
  PngFields png;
  png.width = 1;
  png.height = 2;
  png.rows = {{255, 255, 255}, {0, 128, 255}};
  write_png(folder + "b.png", png);
  write_bytes(folder + "m.qmd",
              "QMDA 1.1\n3 0 0 1 0 0 1\n2 255 0 0 3 0 0 1 1 2 2 0 255 0 3 2 2 1 1 0 0\n"
              "2 3 0 0 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1\n3 0 0 2 0 0 1 1 0 2 0 0 1 0 1 2 0 0 1\n");
}

void remove_entries() {
  for (const char* name : {"a.bmp", "b.png", "m.qmd", "scene.scn"})
    std::remove((folder + name).c_str());
  rmdir(folder.c_str());
}

int64_t blocks_in_use() {
  int64_t total = 0;
  for (int32_t b = 0; b < kUpperBlockCount; ++b) total += upper_block_table[b];
  return total;
}

bool texture_known(int32_t name) {
  return gl_peek_texture_object(static_cast<GLuint>(name)) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::silence_stdout();
  folder = "/tmp/zt_fuzz_scene_" + std::to_string(getpid()) + "/";
  if (mkdir(folder.c_str(), 0700) != 0) std::abort();
  std::atexit(remove_entries);
  write_entries();
  UpperInit();
  uint16_t* buffers[1] = {picture};
  RenderTarget* target = glCreateRenderTarget(kSide, kSide, buffers, 1);
  if (target == nullptr) std::abort();
  glMakeRenderTargetCurrent(target, 0);
  renderer = new OpenGLRainbows();
  renderer->screen_width = renderer->view_width = kSide;
  renderer->screen_height = renderer->view_height = kSide;
  renderer->color_factor = 1.0f;
  scene = new Rainbows3D(renderer);
  scene->Begin3D(1.0f, 100.0f, 60.0f);
  scene->SetCamera(0, 0, 5, 0, 0, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = folder + "scene.scn";
  write_bytes(path, ";QMW\n" + std::string(reinterpret_cast<const char*>(data), size));
  // Emptying the slot takes the last input's textures back.
  scene->LoadObject(nullptr, 0);
  const int64_t before = blocks_in_use();
  if (scene->LoadObject(path.c_str(), 0) != 1) std::abort();
  const ObjectSlot& slot = scene->object_slots[0];
  if (slot.scene_textures != 1 || slot.loaded != 1) std::abort();
  if (slot.gl_textures.used > kMaxSceneEntries || slot.meshes.used > kMaxSceneEntries) std::abort();
  for (int32_t i = 0; i < slot.gl_textures.used; ++i) {
    if (slot.gl_textures[i] != 0 && !texture_known(slot.gl_textures[i])) std::abort();
  }
  for (int32_t i = 0; i < slot.meshes.used; ++i) {
    const MeshObjectX& mesh = slot.meshes[i];
    for (int32_t f = 0; f < mesh.frames.used; ++f) {
      if (mesh.frames[f].render_vertices.used % 3 != 0) std::abort();
    }
  }
  scene->LoadObject(nullptr, 0);
  if (blocks_in_use() != before) std::abort();
  // Once more, drawn (drawing may grow the GL's own buffers for good).
  scene->LoadObject(path.c_str(), 0);
  scene->DrawObject(0, 0, 1, 0.5f, 1);
  return 0;
}
