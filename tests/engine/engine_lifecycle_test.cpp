// Whole-process tests of the engine lifecycle: engine start, the frame step with the quit
// combination, the end handler with its debug report and exit-handler run, the hand-over with
// the settings file written first. The test program runs the steps given on its command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "runtime/core/random.h"
#include "tests/support/process_runner.h"

namespace {

const std::vector<std::string> kTexts = {"Init OK", "shutdown", "exit",  "body",        "frame 1",
                                         "frame 2", "frame 3",  "after", "-End On Line"};

class EngineLifecycle : public ::testing::Test {
 protected:
  void SetUp() override { copy_file(SCRIPT_PROGRAM_BINARY, dir.at("program")); }

  std::map<std::string, std::string> environment() const {
    return {{"_", dir.at("program")},
            {"GP2X_VSYNC", "instant"},
            {"SDL_AUDIODRIVER", "dummy"},
            {"PROBE_OUT", dir.at("probe.log")}};
  }

  ProcessResult run(const std::vector<std::string>& steps,
                    const std::map<std::string, std::string>& extra = {}) {
    std::vector<std::string> argv = {dir.at("program")};
    argv.insert(argv.end(), steps.begin(), steps.end());
    auto env = environment();
    for (const auto& pair : extra) env[pair.first] = pair.second;
    return run_program(argv, dir.path(), env);
  }

  TempFolder dir;
};

TEST_F(EngineLifecycle, StartAndEndTextsComeInOrder) {
  const ProcessResult result = run({"print:body", "end"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(lines_among(result.out, kTexts),
            (std::vector<std::string>{"Init OK", "body", "shutdown", "exit", "shutdown", "exit"}));
  // "Loading..." is drawn before "Init OK"; the display clean-up comes last of all.
  const std::string tail = "Cleaning up...";
  ASSERT_GE(result.out.size(), tail.size());
  EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), tail);
}

TEST_F(EngineLifecycle, ShutdownTwicePrintsTwiceAndFreesOnce) {
  const ProcessResult result = run({"shutdown", "shutdown", "print:body", "end"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(lines_among(result.out, kTexts),
            (std::vector<std::string>{"Init OK", "shutdown", "shutdown", "body", "shutdown", "exit",
                                      "shutdown", "exit"}));
  EXPECT_EQ(result.err, "");
}

TEST_F(EngineLifecycle, AnotherExitCallKeepsItsStatusAndRunsTheEndHandlerOnce) {
  const ProcessResult result = run({"exit:42"});
  EXPECT_EQ(result.status, 42);
  EXPECT_EQ(lines_among(result.out, kTexts),
            (std::vector<std::string>{"Init OK", "shutdown", "exit"}));
}

TEST_F(EngineLifecycle, EndingAgainInsideExitProcessingDoesNotCallExitTwice) {
  const ProcessResult result = run({"late-end", "exit:5"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(
      lines_among(result.out, {"Init OK", "shutdown", "exit", "late end"}),
      (std::vector<std::string>{"Init OK", "shutdown", "exit", "late end", "shutdown", "exit"}));
  EXPECT_EQ(result.err, "");
}

TEST_F(EngineLifecycle, QuitCombinationHeldFromTheStartEndsInEngineStart) {
  const ProcessResult result =
      run({"frames:3", "print:after"}, {{"GP2X_BUTTONS", "vol-up,vol-down"}});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(lines_among(result.out, kTexts),
            (std::vector<std::string>{"shutdown", "exit", "shutdown", "exit"}));
}

TEST_F(EngineLifecycle, QuitCombinationEndsAtTheNextFrameStep) {
  const std::string buttons = dir.at("buttons");
  write_file(buttons, std::string(4, '\0'));
  const ProcessResult result = run({"frames:2", "press-quit:" + buttons, "frames:3", "print:after"},
                                   {{"GP2X_BUTTONS_FILE", buttons}});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(lines_among(result.out, kTexts),
            (std::vector<std::string>{"Init OK", "frame 1", "frame 2", "shutdown", "exit",
                                      "shutdown", "exit"}));
}

TEST_F(EngineLifecycle, QuitCombinationSwitchedOffHasNoEffect) {
  const ProcessResult result =
      run({"quit-off", "frames:3", "print:after", "end"}, {{"GP2X_BUTTONS", "vol-up,vol-down"}});
  EXPECT_EQ(result.status, 0);
  // Engine start's own frame step still sees the combination switched on.
  EXPECT_EQ(lines_among(result.out, kTexts),
            (std::vector<std::string>{"shutdown", "exit", "shutdown", "exit"}));
  const std::string buttons = dir.at("buttons");
  write_file(buttons, std::string(4, '\0'));
  const ProcessResult later =
      run({"quit-off", "press-quit:" + buttons, "frames:3", "print:after", "end"},
          {{"GP2X_BUTTONS_FILE", buttons}});
  EXPECT_EQ(lines_among(later.out, kTexts),
            (std::vector<std::string>{"Init OK", "frame 1", "frame 2", "frame 3", "after",
                                      "shutdown", "exit", "shutdown", "exit"}));
}

TEST_F(EngineLifecycle, FrameStepResetsTheDrawingStateAndMovesTheTimers) {
  const ProcessResult result = run({"frame-state", "end"});
  EXPECT_EQ(result.status, 0);
  const std::vector<std::string> state =
      lines_among(result.out, {"alpha=0 factor=1 view=0,0,320,240 texture=0 flag=0 timers=1"});
  EXPECT_EQ(state.size(), 1u) << result.out;
  // The GL colour goes back to white.
  const std::string white = "glColor \"1 1 1 1 64512 65024 64512\"";
  EXPECT_EQ(lines_among(result.err, {white}), std::vector<std::string>{white}) << result.err;
}

TEST_F(EngineLifecycle, RandomSeedSaturatesSoEveryStartGivesTheSameNumbers) {
  // The renderer clock counts from the Epoch, far beyond the 32-bit limit in milliseconds.
  isaac_seed(2147483647u);
  char expected[32];
  std::snprintf(expected, sizeof expected, "random %.0f", cmd_random_int(1000000.0));
  for (int start = 0; start < 2; ++start) {
    const ProcessResult result = run({"random", "end"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(lines_among(result.out, {expected}), (std::vector<std::string>{expected}))
        << result.out;
  }
}

TEST_F(EngineLifecycle, DebugReportUsesTwoSignificantDigits) {
  struct Case {
    std::vector<std::string> steps;
    std::vector<std::string> report;
  };
  const std::vector<Case> cases = {
      {{"debug", "end"}, {"0", "-1", "0", "0"}},
      {{"debug", "line:124", "end"}, {"0", "1.2e+02", "1.2e+02", "0"}},
      {{"debug", "line:7", "end"}, {"0", "6", "7", "0"}},
  };
  for (const Case& c : cases) {
    const ProcessResult result = run(c.steps);
    EXPECT_EQ(result.status, 0);
    const std::vector<std::string> lines = split_lines(result.out);
    std::vector<std::vector<std::string>> reports;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] != "-End On Line") continue;
      ASSERT_LE(i + 4, lines.size() - 1);
      reports.push_back({lines[i + 1], lines[i + 2], lines[i + 3], lines[i + 4]});
      EXPECT_EQ(lines[i - 1], "shutdown");
    }
    // Once from the end handler's own run, once again from its exit-handler run.
    ASSERT_EQ(reports.size(), 2u) << result.out;
    EXPECT_EQ(reports[0], c.report);
    EXPECT_EQ(reports[1], c.report);
  }
}

TEST_F(EngineLifecycle, ChangedSettingsAreWrittenBeforeEveryHandOver) {
  copy_file(PROBE_BINARY, dir.at("probe"));
  write_file(dir.at("s.ini"), "[button]\na = old\n");
  ProcessResult result = run({"ini:s.ini", "put:button:a:changed", "run:./probe"});
  EXPECT_EQ(result.status, 7);
  EXPECT_EQ(read_file(dir.at("probe.log")), "argv0=./probe|cwd=" + dir.path() + "|argc=1\n");
  EXPECT_EQ(read_file(dir.at("s.ini")), "[button]\r\na=changed\r\n");

  // The menu hand-over of the end handler.
  copy_file(PROBE_BINARY, dir.at("gp2xmenu"));
  result = run({"ini:s.ini", "put:button:b:menu", "end"});
  EXPECT_EQ(result.status, 7);
  EXPECT_EQ(read_file(dir.at("s.ini")), "[button]\r\na=changed\r\nb=menu\r\n");
  // Standard output was flushed before the process was replaced.
  EXPECT_NE(result.out.find("Init OK\nshutdown\nprobe started\n"), std::string::npos) << result.out;
}

TEST_F(EngineLifecycle, ChangedLineFileAndChannelsAreWrittenBeforeEveryHandOver) {
  copy_file(PROBE_BINARY, dir.at("probe"));
  ProcessResult result =
      run({"line-put:l.txt:2:hello", "channel-open:0:out.bin", "channel-line:0:data",
           "channel-open:7:seven.bin", "channel-line:7:more", "run:./probe"});
  EXPECT_EQ(result.status, 7);
  EXPECT_EQ(read_file(dir.at("l.txt")), "\r\n\r\nhello\r\n");
  EXPECT_EQ(read_file(dir.at("out.bin")), "data\r\n");
  EXPECT_EQ(read_file(dir.at("seven.bin")), "more\r\n");

  // The menu hand-over of the end handler.
  copy_file(PROBE_BINARY, dir.at("gp2xmenu"));
  write_file(dir.at("sub/keep"), "");
  result =
      run({"line-put:l.txt:0:first", "channel-open:3:sub/c.bin", "channel-line:3:flushed", "end"});
  EXPECT_EQ(result.status, 7);
  EXPECT_EQ(read_file(dir.at("l.txt")), "first\r\n\r\nhello\r\n");
  EXPECT_EQ(read_file(dir.at("sub/c.bin")), "flushed\r\n");
}

// The program started inherits none of the engine's descriptors: with a channel open for writing
// and one for reading, the script handed over to finds neither file among its own.
TEST_F(EngineLifecycle, TheProgramStartedInheritsNoOpenChannel) {
  write_file(dir.at("in.txt"), "line\r\n");
  write_file(dir.at("fds.sh"), "#!/bin/sh\nls -l /proc/$$/fd > fds.txt\n", true);
  const ProcessResult result = run(
      {"channel-open:2:out.bin", "channel-line:2:data", "channel-read:3:in.txt", "run:./fds.sh"});
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(read_file(dir.at("out.bin")), "data\r\n");
  const std::string descriptors = read_file(dir.at("fds.txt"));
  ASSERT_NE(descriptors.find(" 0 -> "), std::string::npos) << descriptors;
  EXPECT_EQ(descriptors.find("out.bin"), std::string::npos) << descriptors;
  EXPECT_EQ(descriptors.find("in.txt"), std::string::npos) << descriptors;
}

// A PCM WAV file (16-bit stereo, 44100 Hz) of a tenth of a second of silence.
std::string silent_wav() {
  const uint32_t data = 4410 * 4;
  auto le = [](uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i));
    return out;
  };
  return "RIFF" + le(36 + data, 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) + le(2, 2) +
         le(44100, 4) + le(44100 * 4, 4) + le(4, 2) + le(16, 2) + "data" + le(data, 4) +
         std::string(data, '\0');
}

// The mixer keeps the music file open while it plays; a shell command's children must not
// inherit it.
TEST_F(EngineLifecycle, ShellCommandsInheritNotThePlayingMusicFile) {
  write_file(dir.at("tune.wav"), silent_wav());
  const ProcessResult result =
      run({"music:tune.wav", "shell:ls -l /proc/$$/fd > fds.txt", "print:body", "end"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(lines_among(result.out, {"music playing", "no music", "body"}),
            (std::vector<std::string>{"music playing", "body"}));
  const std::string descriptors = read_file(dir.at("fds.txt"));
  ASSERT_NE(descriptors.find(" 0 -> "), std::string::npos) << descriptors;
  EXPECT_EQ(descriptors.find("tune.wav"), std::string::npos) << descriptors;
}

TEST_F(EngineLifecycle, ExitHandlersRunInTheOrderOfConstruction) {
  // Write-backs into a missing folder fail and say so, which shows when each handler ran.
  const std::string settings = "can't write to file: missing/s.ini";
  const std::string lines = "can't write to file: missing/l.txt";
  const ProcessResult result = run({"ini:missing/s.ini", "put:s:k:v", "line-put:missing/l.txt:0:x",
                                    std::string("library:") + EXTERNAL_LIBRARY + ":ext.so", "end"});
  EXPECT_EQ(result.status, 0);
  // Before each menu try (the end handler's own run and its exit-handler run), then the exit
  // handlers: settings file, file channels, line file, external libraries, polygon list,
  // display.
  EXPECT_EQ(lines_among(result.out, {settings, lines, "exit", "library closed", "Cleaning up..."}),
            (std::vector<std::string>{settings, lines, "exit", settings, lines, "exit", settings,
                                      lines, "library closed", "Cleaning up..."}))
      << result.out;
}

TEST_F(EngineLifecycle, FailedRunProgramEndsNormally) {
  const ProcessResult result = run({"run:./nothing-here"});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("shutdown\nfailed to call: ./nothing-here\nshutdown\nexit\n"),
            std::string::npos)
      << result.out;
}

}  // namespace
