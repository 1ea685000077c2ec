// Scene files read as settings files: textures through the sprite surfaces' GL upload, models
// through the model reader, into one object slot.
#include "engine3d/scene_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine3d/rainbows3d.h"
#include "gfx2d/rgba_image.h"
#include "gfx2d/sprite_surface.h"
#include "runtime/core/number.h"
#include "runtime/core/rt_string.h"
#include "runtime/files/ini_file.h"
#include "runtime/files/media_lookup.h"

namespace {

// The colour that becomes transparent in a scene's images (0xBBGGRR).
constexpr int32_t kSceneKeyColour = 0x8000FF;

// The scene's entries, cut to 0..kMaxSceneEntries.
int32_t entry_count(int32_t n) {
  if (n < 0) return 0;
  return n > kMaxSceneEntries ? kMaxSceneEntries : n;
}

// The settings file's value as a number: strtod, truncated toward zero ("NO_DATA" gives 0).
int32_t number_of(const IniFile& ini, const char* section, const char* key) {
  const RtString value = ini.GetValue(RtString(section), RtString(key));
  return to_int32(std::strtod(value.CStr(), nullptr));
}

// The folder of the entries: the name, at most kScenePathSize - 1 characters of it, up to and
// including its last "/" or "\"; empty without a separator.
void entry_folder(const char* name, char* folder) {
  size_t length = std::strlen(name);
  if (length > static_cast<size_t>(kScenePathSize - 1)) length = kScenePathSize - 1;
  size_t end = 0;
  for (size_t i = 0; i < length; ++i) {
    if (name[i] == '/' || name[i] == '\\') end = i + 1;
  }
  std::memcpy(folder, name, end);
  folder[end] = '\0';
}

// Makes folder + the value of section / key readable in path through the media-pack lookup;
// false when the key is missing, the path does not fit or the lookup finds nothing.
bool entry_path(const IniFile& ini, const char* section, const char* key, const char* folder,
                RtString* path) {
  const RtString value = ini.GetValue(RtString(section), RtString(key));
  if (value.EqualsCString("NO_DATA") != 0.0) return false;
  char joined[kScenePathSize];
  const int written = std::snprintf(joined, kScenePathSize, "%s%s", folder, value.CStr());
  if (written < 0 || written >= kScenePathSize) return false;
  *path = RtString(joined);
  return resolve_media_name(path) == MediaLookup::kFound;
}

// The GL texture of the image file (BMP first, then PNG, key colour transparent); 0 when
// neither reader takes it.
int32_t load_texture(const char* path) {
  RgbaImage image;
  if (image.LoadBmp(path, kSceneKeyColour) == 0 && image.LoadPng(path, kSceneKeyColour) == 0) {
    return 0;
  }
  // The surface goes on return; its GL texture stays.
  SpriteSurface surface;
  surface.FromRgba(image);
  return static_cast<int32_t>(surface.UploadTexture());
}

}  // namespace

int load_scene_file(const char* path, const char* given_name, ObjectSlot& slot) {
  slot.scene_textures = 1;
  slot.loaded = 1;
  IniFile ini;
  ini.LoadResolved(RtString(path));

  char folder[kScenePathSize];
  entry_folder(given_name, folder);
  char key[16];
  RtString file;

  const int32_t n = entry_count(number_of(ini, "textures", "count"));
  if (n > 0 && slot.gl_textures.Reallocate(n)) {
    for (int32_t i = 0; i < n; ++i) slot.gl_textures.items[i] = 0;
    slot.gl_textures.used = n;
    for (int32_t i = 1; i <= n; ++i) {
      std::snprintf(key, sizeof key, "%d", i);
      if (entry_path(ini, "textures", key, folder, &file)) {
        slot.gl_textures.items[i - 1] = load_texture(file.CStr());
      }
    }
  }

  const int32_t m = entry_count(number_of(ini, "objects", "count"));
  if (m > 0 && slot.ResizeMeshes(m)) {
    slot.meshes.used = m;
    for (int32_t i = 1; i <= m; ++i) {
      MeshObjectX& mesh = slot.meshes[i - 1];
      std::snprintf(key, sizeof key, "%d", i);
      if (entry_path(ini, "objects", key, folder, &file)) mesh.Load(file.CStr(), 0);
      std::snprintf(key, sizeof key, "%dta", i);
      mesh.texture_index_a = number_of(ini, "objects", key);
      std::snprintf(key, sizeof key, "%dtb", i);
      mesh.texture_index_b = number_of(ini, "objects", key);
      if (mesh.texture_index_a > 0) --mesh.texture_index_a;
      if (mesh.texture_index_b > 0) --mesh.texture_index_b;
      mesh.BuildArrays();
      mesh.ComputeFrameBounds();
    }
  }
  return 1;
}
