// The programmer's guide (docs/engine.md) against the engine: its complete program, built from
// the guide's own text, runs on the host model as the guide says, printing what the guide shows
// and leaving the picture it draws; and its command tables name every command the headers
// declare, and no command they do not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process_runner.h"
#include "tests/support/screenshot_reader.h"

namespace fs = std::filesystem;

namespace {

const std::string kGuide = std::string(ZT_SOURCE_DIR) + "/docs/engine.md";

std::string text_of(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

// The lines of the guide's example output: the first run of lines indented by four blanks
// after the heading "### What it prints", without the indent.
std::vector<std::string> guide_output_block() {
  const std::vector<std::string> lines = split_lines(text_of(kGuide));
  auto at = std::find(lines.begin(), lines.end(), "### What it prints");
  std::vector<std::string> block;
  for (; at != lines.end(); ++at) {
    if (at->compare(0, 4, "    ") == 0) {
      block.push_back(at->substr(4));
    } else if (!block.empty()) {
      break;
    }
  }
  return block;
}

// The program's standard output from "Init OK" on (the display's set-up lines and the font
// lookup come before it).
std::vector<std::string> from_init_ok(const std::string& out) {
  const std::vector<std::string> lines = split_lines(out);
  return std::vector<std::string>(std::find(lines.begin(), lines.end(), "Init OK"), lines.end());
}

class GuideProgram : public ::testing::Test {
 protected:
  void SetUp() override { copy_file(GUIDE_PROGRAM_BINARY, dir.at("my_game")); }

  // Runs the program with the buttons held (a GP2X_BUTTONS value, "" for none).
  ProcessResult Run(const std::string& buttons) {
    std::map<std::string, std::string> env = {{"_", dir.at("my_game")},
                                              {"SDL_AUDIODRIVER", "dummy"},
                                              {"GP2X_VSYNC", "instant"},
                                              {"GP2X_SCREENSHOT", dir.at("last.png")}};
    if (!buttons.empty()) env["GP2X_BUTTONS"] = buttons;
    return run_program({dir.at("my_game")}, dir.path(), env);
  }

  TempFolder dir;
};

TEST_F(GuideProgram, MovesTheSquareWithTheJoystickAndEndsWithStart) {
  const struct {
    const char* buttons;
    const char* result;
  } cases[] = {
      {"", "60 frames, square at 160"},
      {"right", "60 frames, square at 280"},
      {"left", "60 frames, square at 40"},
      {"start", "0 frames, square at 160"},
      // A diagonal bit moves it as a straight one does.
      {"up-right", "60 frames, square at 280"},
  };
  for (const auto& c : cases) {
    const ProcessResult result = Run(c.buttons);
    EXPECT_EQ(result.status, 0) << c.buttons << "\n" << result.out << result.err;
    EXPECT_EQ(
        lines_among(result.out, {"Init OK", c.result, "shutdown", "exit"}),
        (std::vector<std::string>{"Init OK", c.result, "shutdown", "exit", "shutdown", "exit"}))
        << c.buttons << "\n"
        << result.out;
  }
}

TEST_F(GuideProgram, PrintsWhatTheGuideShows) {
  const std::vector<std::string> shown = guide_output_block();
  ASSERT_FALSE(shown.empty()) << "no output block under \"### What it prints\" in " << kGuide;
  const ProcessResult result = Run("");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(from_init_ok(result.out), shown);
}

TEST_F(GuideProgram, TheLastFrameShowsTheSquareWhereItStopped) {
  const ProcessResult result = Run("right");
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<uint32_t> shot = read_screenshot(dir.at("last.png"));
  ASSERT_EQ(shot.size(), static_cast<size_t>(kScreenshotWidth * kScreenshotHeight));
  copy_file(dir.at("last.png"), "guide-program-last-frame.png");
  // The 16 x 16 yellow square centred on (280, 120), the dark blue everywhere else, the white
  // text in the top left corner.
  const uint32_t yellow = through_565(0xFFE000), blue = through_565(0x102040);
  EXPECT_EQ(count_in(shot, 272, 112, 287, 127, yellow), 16 * 16);
  EXPECT_EQ(count_in(shot, 0, 0, kScreenshotWidth - 1, kScreenshotHeight - 1, yellow), 16 * 16);
  EXPECT_GT(count_in(shot, 0, 100, 200, 239, blue), 200 * 130);
  EXPECT_GT(count_in(shot, 8, 8, 8 * 15, 15, 0xFFFFFFu), 50);
}

// The cmd_ names a text declares or names, as a set.
std::set<std::string> command_names(const std::string& text, const std::regex& pattern) {
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
       it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1]);
  }
  return names;
}

// Every command declared in the headers of the engine, the 3D engine, the 2D commands and the
// runtime.
std::set<std::string> declared_commands() {
  const std::regex declaration(R"(\b(cmd_[a-z0-9_]+)\s*\()");
  std::set<std::string> names;
  for (const char* folder : {"engine", "engine3d", "gfx2d", "runtime"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(ZT_SOURCE_DIR) / folder)) {
      if (entry.path().extension() != ".h") continue;
      const std::set<std::string> found =
          command_names(text_of(entry.path().string()), declaration);
      names.insert(found.begin(), found.end());
    }
  }
  return names;
}

TEST(GuideCommands, TheTablesListEveryDeclaredCommandAndNoOther) {
  const std::set<std::string> declared = declared_commands();
  ASSERT_GT(declared.size(), 100u);
  // The commands a table row starts with: its first cell.
  std::set<std::string> listed;
  const std::regex command(R"((cmd_[a-z0-9_]+))");
  for (const std::string& line : split_lines(text_of(kGuide))) {
    if (line.compare(0, 3, "| `") != 0) continue;
    const std::set<std::string> found = command_names(line.substr(0, line.find('|', 1)), command);
    listed.insert(found.begin(), found.end());
  }
  std::vector<std::string> missing, unknown;
  std::set_difference(declared.begin(), declared.end(), listed.begin(), listed.end(),
                      std::back_inserter(missing));
  EXPECT_EQ(missing, std::vector<std::string>{}) << "declared, but in no table of " << kGuide;
  // Anywhere in the guide: no name of a command that does not exist.
  const std::set<std::string> named = command_names(text_of(kGuide), command);
  std::set_difference(named.begin(), named.end(), declared.begin(), declared.end(),
                      std::back_inserter(unknown));
  EXPECT_EQ(unknown, std::vector<std::string>{}) << "named in " << kGuide << ", declared nowhere";
}

}  // namespace
