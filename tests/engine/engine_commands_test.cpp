// The engine's small commands and the program's own folder, in the test process itself.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "engine/engine.h"
#include "gfx2d/opengl_rainbows.h"
#include "tests/support/process_runner.h"

namespace {

TEST(SleepInterval, SplitsIntoSecondsAndNanoseconds) {
  const struct {
    uint32_t ms;
    time_t seconds;
    long nanoseconds;
  } cases[] = {
      {1500, 1, 500000000}, {0, 0, 0}, {999, 0, 999000000}, {4294967295u, 4294967, 295000000}};
  for (const auto& c : cases) {
    const timespec interval = sleep_interval(c.ms);
    EXPECT_EQ(interval.tv_sec, c.seconds) << c.ms;
    EXPECT_EQ(interval.tv_nsec, c.nanoseconds) << c.ms;
  }
}

TEST(ProgramDirectory, RealPathCutAtTheLastSeparator) {
  TempFolder dir;
  write_file(dir.at("bin/app"), "x");
  ASSERT_EQ(symlink(dir.at("bin/app").c_str(), dir.at("link").c_str()), 0);
  const struct {
    const char* underscore;
    std::string expected;
  } cases[] = {
      {nullptr, ""},
      {"/no/such/file/here", ""},
      {"/", "/"},
      {"/usr", "/usr"},
  };
  for (const auto& c : cases) {
    if (c.underscore == nullptr) {
      unsetenv("_");
    } else {
      setenv("_", c.underscore, 1);
    }
    EXPECT_EQ(std::string(program_directory().CStr()), c.expected)
        << (c.underscore ? c.underscore : "(unset)");
  }
  setenv("_", dir.at("bin/app").c_str(), 1);
  EXPECT_EQ(std::string(program_directory().CStr()), dir.at("bin"));
  // A link resolves to the real file's folder.
  setenv("_", dir.at("link").c_str(), 1);
  EXPECT_EQ(std::string(program_directory().CStr()), dir.at("bin"));
  // A relative "_" resolves against the current folder.
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  setenv("_", "bin/app", 1);
  EXPECT_EQ(std::string(program_directory().CStr()), dir.at("bin"));
  ASSERT_EQ(chdir(before), 0);
  unsetenv("_");
}

TEST(ShellCommand, BackgroundAppendsToTheCallersStringAndTheFlagComesBack) {
  TempFolder dir;
  OpenGLRainbows* const saved = renderer_2d;
  OpenGLRainbows* const created = new OpenGLRainbows();
  OpenGLRainbows& renderer = *created;
  renderer_2d = created;

  renderer.SetActive();
  RtString command(("echo done > " + dir.at("out")).c_str());
  const std::string given = command.CStr();
  double result = -1.0;
  EXPECT_EQ(cmd_shell_command(command, 0.0, 0.0, result), 1.0);
  EXPECT_EQ(std::string(command.CStr()), given + " &");
  EXPECT_EQ(result, 0.0);
  EXPECT_EQ(renderer.active, 1);
  // The background command finishes on its own, after system() has returned.
  for (int i = 0; i < 500 && read_file(dir.at("out")) != "done\n"; ++i) usleep(10000);
  EXPECT_EQ(read_file(dir.at("out")), "done\n");

  // With wait the command runs in the foreground: its status is the result.
  renderer.ClearActive();
  RtString failing("exit 3");
  EXPECT_EQ(cmd_shell_command(failing, 1.0, 0.0, result), 1.0);
  EXPECT_STREQ(failing.CStr(), "exit 3");
  EXPECT_EQ(result, 3.0 * 256.0);
  EXPECT_EQ(renderer.active, 0);

  // With wait the command has finished when the call returns, and the flag set before is set
  // again.
  renderer.SetActive();
  RtString probe(("echo yes > " + dir.at("seen")).c_str());
  cmd_shell_command(probe, 1.0, 0.0, result);
  EXPECT_EQ(read_file(dir.at("seen")), "yes\n");
  EXPECT_EQ(renderer.active, 1);

  renderer_2d = saved;
  delete created;
}

// The handle command answers the engine global, which starts at 0 and which nothing in the
// engine sets; a handle made up by the command itself would not follow it.
TEST(SmallCommands, PlatformHandleIsTheEngineGlobal) {
  EXPECT_EQ(platform_handle, 0u);
  EXPECT_EQ(get_platform_handle(), 0u);
  platform_handle = 0x5A5A;
  EXPECT_EQ(get_platform_handle(), 0x5A5Au);
  platform_handle = 0;
}

}  // namespace
