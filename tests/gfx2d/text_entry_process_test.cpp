// Text entry in a real process on the host model: a player process changes the buttons file
// while the entry runs, each change after a number of frames that the model has shown (counted
// on its screenshot file, which it replaces at every flip), and the program prints what the
// entry gave. Holding the quit combination ends the program inside the entry.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/input/input_device.h"
#include "tests/runtime/input/scripted_buttons.h"
#include "tests/support/process_runner.h"

namespace {

// Frames to wait for before the first change: those of engine start and the entry's first
// frame, then at least one pass of the entry loop.
constexpr int kFramesBeforeTheLoop = 8;
// Frames to wait for after a change: the first one may come from a pass that had read the
// buttons already, the second comes from a pass that read them after the change.
constexpr int kFramesPerChange = 2;
constexpr int kWaitLimitSeconds = 20;
// Frames after the last change by which the entry should long have ended; a program still
// showing frames then is ended with the quit combination, so that a fault fails the test
// instead of hanging it.
constexpr int kFramesBeforeGivingUp = 600;

const uint32_t kStick = button(kGp2xStick);
const uint32_t kA = button(kGp2xA);
const uint32_t kB = button(kGp2xB);
const uint32_t kStart = button(kGp2xStart);
const uint32_t kQuit = button(kGp2xVolumeUp) | button(kGp2xVolumeDown);

// A change of the buttons: wait until so many frames have been shown, then hold the word.
struct Change {
  int frames;
  uint32_t word;
};

// Replaces the buttons file at once with the word (little-endian), so that no poll reads a
// part of it.
void write_word(const std::string& path, uint32_t word) {
  const std::string temporary = path + ".new";
  const std::string bytes = {static_cast<char>(word & 0xFF), static_cast<char>((word >> 8) & 0xFF),
                             static_cast<char>((word >> 16) & 0xFF),
                             static_cast<char>((word >> 24) & 0xFF)};
  write_file(temporary, bytes);
  std::rename(temporary.c_str(), path.c_str());
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Waits until the screenshot has been replaced n times; false after the time limit. A
// replacement missed between two looks only makes the wait longer.
bool wait_for_frames(const std::string& shot, int n) {
  struct stat last = {};
  bool seen = stat(shot.c_str(), &last) == 0;
  const time_t limit = time(nullptr) + kWaitLimitSeconds;
  const struct timespec pause = {0, 1000000};
  while (n > 0) {
    if (time(nullptr) > limit) return false;
    nanosleep(&pause, nullptr);
    struct stat now;
    if (stat(shot.c_str(), &now) != 0) continue;
    if (!seen || !same_file(now, last)) --n;
    last = now;
    seen = true;
  }
  return true;
}

// Starts a process that plays the changes into the buttons file (and ends a program that
// keeps running long after them); its process id.
pid_t start_player(const std::string& buttons, const std::string& shot,
                   const std::vector<Change>& changes) {
  std::fflush(nullptr);
  const pid_t player = fork();
  if (player == 0) {
    for (const Change& change : changes) {
      if (!wait_for_frames(shot, change.frames)) _exit(1);
      write_word(buttons, change.word);
    }
    if (wait_for_frames(shot, kFramesBeforeGivingUp)) write_word(buttons, kQuit);
    _exit(0);
  }
  return player;
}

class TextEntryProcess : public ::testing::Test {
 protected:
  void SetUp() override { copy_file(TEXT_ENTRY_PROGRAM, dir.at("program")); }

  // Runs the program's entry with the first word held from the start and the changes played
  // while it runs.
  ProcessResult Run(const std::string& entry, uint32_t first, const std::vector<Change>& changes) {
    const std::string buttons = dir.at("buttons"), shot = dir.at("shot.png");
    write_word(buttons, first);
    const pid_t player = start_player(buttons, shot, changes);
    EXPECT_GT(player, 0);
    const ProcessResult result = run_program({dir.at("program"), entry}, dir.path(),
                                             {{"_", dir.at("program")},
                                              {"GP2X_VSYNC", "instant"},
                                              {"SDL_AUDIODRIVER", "dummy"},
                                              {"GP2X_BUTTONS_FILE", buttons},
                                              {"GP2X_SCREENSHOT", shot}});
    if (player > 0) {
      kill(player, SIGKILL);
      waitpid(player, nullptr, 0);
    }
    return result;
  }

  TempFolder dir;
};

TEST_F(TextEntryProcess, ButtonsChangedWhileTheEntryRunsGiveItsText) {
  const struct {
    const char* entry;
    uint32_t first;
    std::vector<Change> changes;
    const char* result;
  } cases[] = {
      {"file",
       kStick,
       {{kFramesBeforeTheLoop, kStick | kA}, {kFramesPerChange, kB}, {kFramesPerChange, kStart}},
       "[File:9, ]"},
      {"number",
       kStick,
       {{kFramesBeforeTheLoop, 0}, {kFramesPerChange, kStick}, {kFramesPerChange, kStart}},
       "[99]"},
  };
  for (const auto& c : cases) {
    const ProcessResult result = Run(c.entry, c.first, c.changes);
    EXPECT_EQ(result.status, 0) << c.entry;
    EXPECT_EQ(lines_among(result.out, {"Init OK", "entry", c.result, "shutdown", "exit"}),
              (std::vector<std::string>{"Init OK", "entry", c.result, "shutdown", "exit",
                                        "shutdown", "exit"}))
        << c.entry << ": " << result.out;
  }
}

TEST_F(TextEntryProcess, QuitCombinationEndsTheProgramDuringAnEntry) {
  const ProcessResult result = Run("text", kStick, {{kFramesBeforeTheLoop, kQuit}});
  EXPECT_EQ(result.status, 0);
  // The entry never returns: no result line, the end handler's texts right after "entry".
  EXPECT_EQ(lines_among(result.out, {"Init OK", "entry", "shutdown", "exit"}),
            (std::vector<std::string>{"Init OK", "entry", "shutdown", "exit", "shutdown", "exit"}))
      << result.out;
  EXPECT_EQ(result.out.find("\n["), std::string::npos) << result.out;
}

}  // namespace
