// The folders of the source tree form a stack, and a folder includes only folders below it (or
// itself). This test reads every source file of the tree and fails on any include that climbs,
// on a source file that includes test code, and on a subsystem folder the stack does not know.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"

namespace fs = std::filesystem;

namespace {

// The stack, bottom to top. A lower folder that must call a higher one declares the call in a
// link header of its own (*_link.h) and the higher folder defines it.
const std::vector<std::string> kStack = {
    "platform",      "runtime/core", "runtime/files", "runtime/input", "runtime/sound",
    "runtime/net",   "runtime/path", "upper",         "gl",            "display",
    "gfx2d",         "engine3d",     "engine",        "demos",         "launcher",
};

// Folders of the root CMakeLists.txt that are not part of the stack.
const std::vector<std::string> kOutsideTheStack = {"tests", "bench", "tests/fuzz"};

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

// Every include of the stack's sources that climbs or reaches outside the stack, as
// "file:line: includes what (why)".
std::vector<std::string> climbing_includes(const fs::path& root_in) {
  const fs::path root = fs::weakly_canonical(root_in);
  const std::regex include_line(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
  std::vector<std::string> faults;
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
        const int level = level_of(target);
        if (level < 0) {
          faults.push_back(where + " (outside the stack)");
        } else if (level > own) {
          faults.push_back(where + " (" + kStack[level] + " lies above " + kStack[own] + ")");
        }
      }
    }
  }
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
    const bool known =
        std::find(kStack.begin(), kStack.end(), folder) != kStack.end() ||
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

}  // namespace
