// The display program in a child process under the model's controls: the mmuhack module
// missing ends it with "MMU hack failed" and status 42; loadable, it goes on.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/process_runner.h"

namespace {

// Runs the probe in a fresh folder with the environment given (and PATH).
ProcessResult run_probe(const std::map<std::string, std::string>& env) {
  TempFolder folder;
  return run_program({ZT_DISPLAY_PROBE}, folder.path(), env);
}

TEST(DisplayProcess, MissingMmuhackEndsWithStatus42) {
  const ProcessResult run = run_probe({{"GP2X_MMUHACK", "missing"}, {"GP2X_VSYNC", "instant"}});
  EXPECT_EQ(run.status, 42);
  // The display clean-up still runs as the last exit handler, with nothing mapped.
  EXPECT_EQ(run.out, "MMU hack failed\nCleaning up...");
}

TEST(DisplayProcess, LoadableMmuhackGoesOn) {
  const ProcessResult run = run_probe({{"GP2X_MMUHACK", "loadable"}, {"GP2X_VSYNC", "instant"}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.find("MMU hack failed"), std::string::npos);
  EXPECT_EQ(run.out.rfind("Got /dev/mem at ", 0), 0u) << run.out;
  const std::string tail = "display open\nCleaning up...";
  ASSERT_GE(run.out.size(), tail.size());
  EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
}

}  // namespace
