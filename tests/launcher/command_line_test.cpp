// The launcher's command-line string: every argument followed by one blank.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "launcher/launcher.h"

namespace {

TEST(CommandLine, EachArgumentIsFollowedByOneBlank) {
  init_engine_globals();
  command_line.AssignCString("");
  collect_command_line(0, nullptr);
  EXPECT_STREQ(command_line.CStr(), "");
  EXPECT_STREQ(cmd_command_line().CStr(), "");

  char launcher[] = "launcher";
  char option[] = "-x";
  char* argv[] = {launcher, option, nullptr};
  collect_command_line(2, argv);
  EXPECT_STREQ(command_line.CStr(), "launcher -x ");
  // The command returns a copy.
  RtString copy = cmd_command_line();
  copy.AppendCString("more");
  EXPECT_STREQ(command_line.CStr(), "launcher -x ");
}

}  // namespace
