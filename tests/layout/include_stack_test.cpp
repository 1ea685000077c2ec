// The folders of the source tree form a stack, and a folder includes only folders below it (or
// itself), and of another folder only the headers that are its public face. This test reads
// every source file of the tree and fails on any include that climbs, on a source file that
// includes test code, on an include of another folder's internal header, and on a subsystem
// folder the stack does not know.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"

namespace fs = std::filesystem;

namespace {

// The stack, bottom to top. A lower folder that must call a higher one declares the call in a
// link header of its own (*_link.h) and the higher folder defines it.
const std::vector<std::string> kStack = {
    "platform",      "runtime/core",  "runtime/files",
    "runtime/input", "runtime/sound", "runtime/net",
    "runtime/path",  "upper",         "gl",
    "display",       "gfx2d",         "engine3d",
    "engine",        "demos",         "launcher",
};

// Folders of the root CMakeLists.txt that are not part of the stack.
const std::vector<std::string> kOutsideTheStack = {"tests", "bench", "tests/fuzz"};

// The public headers of each folder: the only ones of its headers that other folders of the
// stack include. Every other header is internal to its folder. A header joins its folder's row
// when another folder needs it and it is made to be used from outside. The GL's interface
// <GL/gl.h> lies in gl/include/, outside this check; gl/gl_test_access.h,
// display/display_test_access.h and the host model's test access serve tests and benchmarks
// only, which the check does not read.
struct PublicHeaders {
  std::string folder;
  // File names relative to the folder.
  std::vector<std::string> headers;
};
const std::vector<PublicHeaders> kPublicHeaders = {
    {"platform", {"platform.h"}},
    {"runtime/core",
     {"block_table.h", "byte_order.h", "engine_link.h", "grow_array.h", "int128.h",
      "monotonic_clock.h", "num_array.h", "number.h", "number_convert.h", "random.h", "rt_string.h",
      "runtime_error.h", "static_slot.h", "string_array.h", "string_commands.h",
      "string_operators.h"}},
    {"runtime/files",
     {"external_libraries.h", "file_channels.h", "file_replace.h", "fopen_case.h", "ini_file.h",
      "line_file.h", "media_lookup.h", "media_pack.h"}},
    {"runtime/input", {"input_commands.h", "input_device.h", "renderer_link.h"}},
    {"runtime/sound", {"sample_slot.h", "sound_commands.h", "sound_device.h"}},
    {"runtime/net", {"net_game.h"}},
    {"runtime/path", {}},
    {"upper", {"upper_memory.h"}},
    // The display's context, the 2D renderer's texture upload, and the fixed-point numbers and
    // matrices that the 3D scene's cull shares.
    {"gl", {"gl_display_context.h", "gl_texture_upload.h", "sll.h", "sll_matrix.h"}},
    {"display", {"gp2x_display.h"}},
    {"gfx2d",
     {"commands_2d.h", "engine_link.h", "gl_extensions.h", "opengl_rainbows.h", "polygon_list.h",
      "rgba_image.h", "scene_link.h", "sprite_surface.h"}},
    {"engine3d", {"commands_3d.h", "rainbows3d.h"}},
    {"engine", {"engine.h"}},
    {"demos", {}},
    {"launcher", {}},
};

// The level of a path relative to the root: the index of the stack folder it lies in, -1 when
// it lies in none.
int level_of(const std::string& relative) {
  int best = -1;
  size_t best_length = 0;
  for (size_t i = 0; i < kStack.size(); ++i) {
    const std::string& folder = kStack[i];
    if (relative.compare(0, folder.size(), folder) == 0 && relative.size() > folder.size() &&
        relative[folder.size()] == '/' && folder.size() > best_length) {
      best = static_cast<int>(i);
      best_length = folder.size();
    }
  }
  return best;
}

bool is_source(const fs::path& path) {
  const std::string ext = path.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".inc" || ext == ".cpp" || ext == ".cc" ||
         ext == ".c";
}

// What an include names, as a path relative to the root: first beside the including file, then
// from the root (the one include folder of the build). Empty when it is not a file of the tree.
std::string resolve(const fs::path& root, const fs::path& file, const std::string& named,
                    bool quoted) {
  std::error_code ignored;
  if (quoted) {
    const fs::path beside = file.parent_path() / named;
    if (fs::is_regular_file(beside, ignored)) {
      return fs::relative(fs::weakly_canonical(beside), root, ignored).generic_string();
    }
  }
  const fs::path from_root = root / named;
  if (fs::is_regular_file(from_root, ignored)) {
    return fs::relative(fs::weakly_canonical(from_root), root, ignored).generic_string();
  }
  return std::string();
}

// One include of a stack source that names a file of the tree.
struct TreeInclude {
  // "file:line: includes what", the start of every fault about it.
  std::string where;
  // The level of the including file, and of the file it names (-1 outside the stack).
  int own;
  int level;
  // The named file, relative to the root.
  std::string target;
};

// Calls visit for every include of the stack's sources that names a file of the tree.
void for_each_include(const fs::path& root_in,
                      const std::function<void(const TreeInclude&)>& visit) {
  const fs::path root = fs::weakly_canonical(root_in);
  const std::regex include_line(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
  for (const std::string& folder : kStack) {
    if (!fs::is_directory(root / folder)) continue;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (entry.is_regular_file() && is_source(entry.path())) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      const std::string relative = fs::relative(file, root).generic_string();
      const int own = level_of(relative);
      if (own != static_cast<int>(&folder - kStack.data())) continue;  // a deeper stack folder
      std::ifstream stream(file);
      std::string line;
      for (int number = 1; std::getline(stream, line); ++number) {
        std::smatch match;
        if (!std::regex_search(line, match, include_line)) continue;
        const std::string named = match[2];
        const std::string target = resolve(root, file, named, match[1] == "\"");
        if (target.empty()) continue;  // a system or library header
        const std::string where = relative + ":" + std::to_string(number) + ": includes " + named;
        visit(TreeInclude{where, own, level_of(target), target});
      }
    }
  }
}

// Every include of the stack's sources that climbs or reaches outside the stack, as
// "file:line: includes what (why)".
std::vector<std::string> climbing_includes(const fs::path& root) {
  std::vector<std::string> faults;
  for_each_include(root, [&faults](const TreeInclude& include) {
    if (include.level < 0) {
      faults.push_back(include.where + " (outside the stack)");
    } else if (include.level > include.own) {
      faults.push_back(include.where + " (" + kStack[include.level] + " lies above " +
                       kStack[include.own] + ")");
    }
  });
  return faults;
}

// True when target (relative to the root) is one of the public headers of its stack folder.
bool is_public(const std::vector<PublicHeaders>& faces, const std::string& target) {
  const std::string& folder = kStack[static_cast<size_t>(level_of(target))];
  for (const PublicHeaders& face : faces) {
    if (face.folder != folder) continue;
    const std::string name = target.substr(folder.size() + 1);
    return std::find(face.headers.begin(), face.headers.end(), name) != face.headers.end();
  }
  return false;
}

// Every include of a lower folder's header that is not among its public headers, as
// "file:line: includes what (why)". Includes that climb are climbing_includes' to report.
std::vector<std::string> internal_includes(const fs::path& root,
                                           const std::vector<PublicHeaders>& faces) {
  std::vector<std::string> faults;
  for_each_include(root, [&](const TreeInclude& include) {
    if (include.level < 0 || include.level >= include.own || is_public(faces, include.target)) {
      return;
    }
    faults.push_back(include.where + " (" + include.target + " is internal to " +
                     kStack[include.level] + ": not one of its public headers)");
  });
  return faults;
}

// The folders that the root CMakeLists.txt adds and the stack does not know.
std::vector<std::string> unknown_folders(const fs::path& root) {
  const std::regex add_line(R"(^\s*add_subdirectory\(\s*([^\s)]+))");
  std::vector<std::string> unknown;
  std::ifstream stream(root / "CMakeLists.txt");
  std::string line;
  while (std::getline(stream, line)) {
    std::smatch match;
    if (!std::regex_search(line, match, add_line)) continue;
    const std::string folder = match[1];
    const bool known = std::find(kStack.begin(), kStack.end(), folder) != kStack.end() ||
                       std::find(kOutsideTheStack.begin(), kOutsideTheStack.end(), folder) !=
                           kOutsideTheStack.end();
    if (!known) unknown.push_back(folder);
  }
  return unknown;
}

void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(IncludeStack, NoIncludeOfTheTreeClimbs) {
  const std::vector<std::string> faults = climbing_includes(ZT_SOURCE_DIR);
  std::string listed;
  for (const std::string& fault : faults) listed += fault + "\n";
  EXPECT_TRUE(faults.empty()) << listed;
}

TEST(IncludeStack, NoFolderIncludesAnotherFoldersInternalHeader) {
  const std::vector<std::string> faults = internal_includes(ZT_SOURCE_DIR, kPublicHeaders);
  std::string listed;
  for (const std::string& fault : faults) listed += fault + "\n";
  EXPECT_TRUE(faults.empty()) << listed;
  // The rows name the stack's folders and headers that exist.
  const fs::path root = ZT_SOURCE_DIR;
  for (const PublicHeaders& face : kPublicHeaders) {
    EXPECT_NE(std::find(kStack.begin(), kStack.end(), face.folder), kStack.end()) << face.folder;
    for (const std::string& header : face.headers) {
      EXPECT_TRUE(fs::is_regular_file(root / face.folder / header))
          << face.folder << "/" << header << " is listed as public but does not exist";
    }
  }
}

TEST(IncludeStack, EverySubsystemFolderHasItsPlace) {
  const fs::path root = ZT_SOURCE_DIR;
  ASSERT_TRUE(fs::is_regular_file(root / "CMakeLists.txt"));
  std::string listed;
  for (const std::string& folder : unknown_folders(root)) listed += folder + " ";
  EXPECT_EQ(listed, "");
  for (const std::string& folder : kStack) EXPECT_TRUE(fs::is_directory(root / folder)) << folder;
}

// The check itself on a small tree: every way to climb is found, everything else passes.
TEST(IncludeStack, TheCheckFindsEachWayToClimb) {
  const std::string made = make_test_folder("include-stack");
  ASSERT_FALSE(made.empty());
  const fs::path root = made;
  write(root / "runtime/core/low.h", "#pragma once\n");
  write(root / "gfx2d/link.h", "#pragma once\n");
  write(root / "engine/engine.h", "#pragma once\n");
  write(root / "tests/support/stub.h", "#pragma once\n");
  write(root / "gfx2d/fine.cpp",
        "#include \"runtime/core/low.h\"\n"  // down
        "#include \"gfx2d/link.h\"\n"        // the same folder
        "#include \"link.h\"\n"              // beside the file
        "#include <cstdio>\n"                // not of the tree
        "#include \"missing/header.h\"\n");  // not of the tree either
  write(root / "gfx2d/climbs.cpp",
        "// a comment first\n"
        "#include \"engine/engine.h\"\n"
        "  #  include <engine/engine.h>\n"
        "#include \"../engine/engine.h\"\n"
        "#include \"tests/support/stub.h\"\n");
  write(root / "runtime/core/sideways.h", "#include \"runtime/files/x.h\"\n");
  write(root / "runtime/files/x.h", "#include \"runtime/core/low.h\"\n");

  const std::vector<std::string> want = {
      "gfx2d/climbs.cpp:2: includes engine/engine.h (engine lies above gfx2d)",
      "gfx2d/climbs.cpp:3: includes engine/engine.h (engine lies above gfx2d)",
      "gfx2d/climbs.cpp:4: includes ../engine/engine.h (engine lies above gfx2d)",
      "gfx2d/climbs.cpp:5: includes tests/support/stub.h (outside the stack)",
      "runtime/core/sideways.h:1: includes runtime/files/x.h (runtime/files lies above "
      "runtime/core)",
  };
  std::vector<std::string> got = climbing_includes(root);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);

  write(root / "CMakeLists.txt",
        "add_subdirectory(platform)\nadd_subdirectory(newpart)\n"
        "if(ZT_TESTS)\n  add_subdirectory(tests)\nendif()\n");
  EXPECT_EQ(unknown_folders(root), std::vector<std::string>{"newpart"});
  EXPECT_TRUE(remove_test_folder(made));
}

// The check of public headers on a small tree: an include of a lower folder's internal header is
// found however it is written; public headers, the folder's own headers and climbing includes
// (the other check's) pass.
TEST(IncludeStack, TheCheckFindsEachIncludeOfAnInternalHeader) {
  const std::string made = make_test_folder("include-public");
  ASSERT_FALSE(made.empty());
  const fs::path root = made;
  write(root / "gl/face.h", "#pragma once\n");
  write(root / "gl/inside.h", "#pragma once\n");
  write(root / "gl/inside.cpp", "#include \"gl/inside.h\"\n#include \"inside.h\"\n");
  write(root / "engine/engine_inside.h", "#pragma once\n");
  write(root / "gfx2d/uses.cpp",
        "#include \"gl/face.h\"\n"                 // public
        "#include \"gl/inside.h\"\n"               // internal
        "  #  include <gl/inside.h>\n"             // internal, written otherwise
        "#include \"../gl/inside.h\"\n"            // internal, by a relative path
        "#include \"engine/engine_inside.h\"\n");  // climbs: the other check's
  write(root / "runtime/core/low.h", "#pragma once\n");
  write(root / "runtime/files/files.cpp", "#include \"runtime/core/low.h\"\n");

  const std::vector<std::string> want = {
      "gfx2d/uses.cpp:2: includes gl/inside.h (gl/inside.h is internal to gl: not one of its "
      "public headers)",
      "gfx2d/uses.cpp:3: includes gl/inside.h (gl/inside.h is internal to gl: not one of its "
      "public headers)",
      "gfx2d/uses.cpp:4: includes ../gl/inside.h (gl/inside.h is internal to gl: not one of its "
      "public headers)",
      "runtime/files/files.cpp:1: includes runtime/core/low.h (runtime/core/low.h is internal "
      "to runtime/core: not one of its public headers)",
  };
  std::vector<std::string> got = internal_includes(root, {{"gl", {"face.h"}}});
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);
  EXPECT_EQ(internal_includes(root, {{"gl", {"face.h", "inside.h"}}, {"runtime/core", {"low.h"}}}),
            std::vector<std::string>{});
  EXPECT_TRUE(remove_test_folder(made));
}

}  // namespace
