// Every reader of files given what is no regular file (a FIFO without a writer, a folder, a
// link to the endless /dev/zero) takes its failure road at once: nothing waits for a writer,
// nothing reads without end. Each case runs in a child process under a guard that ends it when
// the reader blocks or keeps reading.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine3d/mesh_arrays.h"
#include "engine3d/rainbows3d.h"
#include "gfx2d/bitmap_font.h"
#include "gfx2d/rgba_image.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/file_commands.h"
#include "runtime/files/ini_file.h"
#include "runtime/files/line_file.h"
#include "runtime/files/media_pack.h"
#include "runtime/sound/sample_slot.h"
#include "runtime/sound/sound_commands.h"
#include "tests/engine3d/mesh_test_support.h"
#include "tests/engine3d/scene_test_support.h"
#include "tests/support/captured_output.h"
#include "tests/support/process_runner.h"

namespace {

// Seconds a reader may take on one source before its child is ended.
constexpr unsigned kGuardSeconds = 10;
// What a reader whose failure road is runtime error 3 ends with (the stand-in end handler).
const char kEndsWithError3[] = "runtime error 3";

// The sources, by the names they have in the test's folder.
const char* const kSources[] = {"fifo", "folder", "zero"};

// A reader of files: what comes of each source, by the order of kSources.
struct Reader {
  const char* name;
  std::function<std::string(const std::string& source)> read;
  std::string from[3];
};

// What is at the name now, without following a link.
std::string kind_of(const std::string& name) {
  struct stat info;
  if (lstat(name.c_str(), &info) != 0) return "nothing";
  if (S_ISFIFO(info.st_mode)) return "fifo";
  if (S_ISDIR(info.st_mode)) return "folder";
  if (S_ISLNK(info.st_mode)) return "link";
  return "file";
}

// The last line of a text, without its line end.
std::string last_line(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  const size_t lf = text.rfind('\n');
  return lf == std::string::npos ? text : text.substr(lf + 1);
}

// The result and, when something was printed, its last line.
std::string result_and_message(int result, const std::string& printed) {
  return std::to_string(result) + (printed.empty() ? "" : ": " + last_line(printed));
}

// Runs the reader on the source in this (child) process and ends it: status 0 when the
// outcome is the one wanted, else 1 with both on standard error.
[[noreturn]] void read_in_child(const Reader& reader, const std::string& source,
                                const std::string& wanted) {
  alarm(kGuardSeconds);
  const std::string got = reader.read(source);
  if (got == wanted) std::_Exit(0);
  std::fprintf(stderr, "%s of %s: got \"%s\", wanted \"%s\"\n", reader.name, source.c_str(),
               got.c_str(), wanted.c_str());
  std::_Exit(1);
}

// The sources are made in a folder of the test's own, its current folder.
class HostileSources : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    ASSERT_TRUE(here_.ok());
    ASSERT_EQ(mkfifo("fifo", 0666), 0);
    ASSERT_EQ(mkdir("folder", 0777), 0);
    ASSERT_EQ(symlink("/dev/zero", "zero"), 0);
  }

  TempFolder dir_;
  CurrentFolder here_{dir_.path()};
};

TEST_F(HostileSources, EveryReaderTakesItsFailureRoadWithoutWaiting) {
  const Reader readers[] = {
      {"settings",
       [](const std::string& source) {
         init_settings_file();
         cmd_ini_open(RtString(source.c_str()));
         const int32_t sections = settings_file.sections.used;
         // Something there that could not be read is never replaced.
         cmd_ini_put(RtString("s"), RtString("k"), RtString("v"));
         const std::string printed = stdout_of([] { settings_file.Save(); });
         return std::to_string(sections) + " sections; " + last_line(printed) + "; " +
                kind_of(source);
       },
       {"0 sections; can't write to file: fifo; fifo",
        "0 sections; can't write to file: folder; folder",
        "0 sections; can't write to file: zero; link"}},
      {"line file",
       [](const std::string& source) {
         init_line_file_cache();
         RtString line;
         const double result = line_file_get(source.c_str(), 0, line);
         line_file_put(source.c_str(), 0, "x");
         const std::string printed = stdout_of([] { write_back_line_file(); });
         return std::to_string(static_cast<int>(result)) + " " + line.CStr() + "; " +
                last_line(printed) + "; " + kind_of(source);
       },
       {"3 NO_FILE; can't write to file: fifo; fifo",
        "3 NO_FILE; can't write to file: folder; folder",
        "3 NO_FILE; can't write to file: zero; link"}},
      {"channel read",
       [](const std::string& source) {
         init_file_channels();
         if (cmd_file_open(0, RtString(source.c_str()), 1) == 0.0) return std::string("not open");
         RtString line;
         cmd_file_read_line(0, line);
         return "a line of " + std::to_string(line.Length());
       },
       {kEndsWithError3, kEndsWithError3, kEndsWithError3}},
      {"channel write",
       [](const std::string& source) {
         init_file_channels();
         double opened = 0.0;
         const std::string printed =
             stdout_of([&] { opened = cmd_file_open(1, RtString(source.c_str()), 0); });
         return opened != 0.0 ? std::string("open") : last_line(printed);
       },
       {"can't write to file: fifo", "can't write to file: folder", "open"}},
      {"media pack",
       [](const std::string& source) {
         create_media_packs();
         set_media_packs(RtString(source.c_str()), RtString(source.c_str()));
         char result[kMediaPathSize];
         int found = 0;
         const std::string printed =
             stdout_of([&] { found = resolve_media_file(media_packs[1], "entry.bin", result); });
         return result_and_message(found, printed);
       },
       {"0: can't open(3): entry.bin", "0: can't open(3): entry.bin",
        "0: can't open(3): entry.bin"}},
      {"font",
       [](const std::string& source) {
         BitmapFont font;
         return std::to_string(font.Load(source.c_str()));
       },
       {"0", "0", "0"}},
      {"BMP image",
       [](const std::string& source) {
         RgbaImage image;
         return std::to_string(image.LoadBmp(source.c_str(), kNoColorKey));
       },
       {"0", "0", "0"}},
      {"PNG image",
       [](const std::string& source) {
         RgbaImage image;
         return std::to_string(image.LoadPng(source.c_str(), kNoColorKey));
       },
       {"0", "0", "0"}},
      {"model",
       [](const std::string& source) {
         MeshObjectX mesh;
         int loaded = 0;
         const std::string printed = stdout_of([&] { loaded = mesh.Load(source.c_str(), 0); });
         return result_and_message(loaded, printed);
       },
       {"0", "0", "0"}},
      {"object",
       [this](const std::string& source) {
         int loaded = 0;
         const std::string printed =
             stdout_of([&] { loaded = scene->LoadObject(source.c_str(), 3, nullptr); });
         return result_and_message(loaded, printed);
       },
       {"0", "0", "0"}},
      {"scene entries",
       [this](const std::string& source) {
         write_file("scene.scn", ";QMW\n[textures]\ncount=1\n1=" + source +
                                     "\n[objects]\ncount=1\n1=" + source + "\n");
         int loaded = 0;
         stdout_of([&] { loaded = scene->LoadObject("scene.scn", 4, nullptr); });
         const ObjectSlot& slot = scene->object_slots[4];
         if (loaded != 1 || slot.meshes.used != 1 || slot.gl_textures.used != 1) {
           return std::string("not a scene");
         }
         return std::to_string(slot.meshes[0].frames.used) + " frames, texture " +
                std::to_string(slot.gl_textures[0]);
       },
       {"0 frames, texture 0", "0 frames, texture 0", "0 frames, texture 0"}},
      {"sound",
       [](const std::string& source) {
         SampleSlot slot;
         slot.Load(nullptr, source.c_str(), 0);
         return std::string(slot.chunk != nullptr ? "a sound" : "no sound");
       },
       {"no sound", "no sound", "no sound"}},
      {"music",
       [](const std::string& source) {
         const std::string printed = stdout_of([&] { cmd_play_music(RtString(source.c_str())); });
         return (current_music != nullptr ? "playing; " : "") + printed;
       },
       {"PLAYMUSIC:\nCouldn't open 'fifo'\n", "PLAYMUSIC:\nCouldn't open 'folder'\n",
        "PLAYMUSIC:\nCouldn't open 'zero'\n"}},
      {"file size",
       [](const std::string& source) {
         return std::to_string(static_cast<int64_t>(cmd_file_size(RtString(source.c_str()))));
       },
       {"0", "0", "0"}},
      {"copy",
       [](const std::string& source) {
         cmd_copy_file(RtString(source.c_str()), RtString("copy.bin"));
         return kind_of("copy.bin");
       },
       {"nothing", "nothing", "nothing"}},
      {"exists",
       [](const std::string& source) {
         return std::to_string(static_cast<int>(cmd_file_exists(RtString(source.c_str()))));
       },
       {"1", "1", "1"}},
  };
  for (const Reader& reader : readers) {
    for (int s = 0; s < 3; ++s) {
      const std::string source = kSources[s];
      const std::string& wanted = reader.from[s];
      SCOPED_TRACE(std::string(reader.name) + " of " + source);
      if (wanted == kEndsWithError3) {
        EXPECT_EXIT(read_in_child(reader, source, wanted), testing::ExitedWithCode(64 + 3),
                    "error 3");
      } else {
        EXPECT_EXIT(read_in_child(reader, source, wanted), testing::ExitedWithCode(0), "");
      }
    }
  }
}

}  // namespace
