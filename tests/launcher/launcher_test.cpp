// Black-box tests of the lumenta binary: a temporary folder with a copy of the launcher, its
// settings file and programs for it to start (the probe records argument 0 and the working
// directory), run with "_" set to the launcher's path.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/process_runner.h"

namespace {

// The expectations compare lines_among with ordered lists that repeat entries, so what is checked
// is the order and the count of these texts in the launcher's output.
const std::vector<std::string> kLifecycleTexts = {"Init OK", "shutdown", "exit"};

class LauncherTest : public ::testing::Test {
 protected:
  // Each test gets a fresh folder with its own copy of the launcher, so files written by one test
  // cannot reach another.
  void SetUp() override { copy_file(LUMENTA_BINARY, dir.at("lumenta")); }

  // Installs the probe under a name relative to the folder.
  void probe(const std::string& name) { copy_file(PROBE_BINARY, dir.at(name)); }

  // The launcher reads lumenta.ini from its own folder, which it finds through "_" (see
  // OwnFolderComesFromUnderscoreThroughItsRealPath).
  void settings(const std::string& text) { write_file(dir.at("lumenta.ini"), text); }

  // "_" names the copied launcher, from which it takes its folder. The dummy SDL audio driver
  // needs no sound device. GP2X_BUTTONS is left unset for an empty string, so a run with no
  // buttons reaches the none entry.
  std::map<std::string, std::string> environment(const std::string& buttons = "") const {
    std::map<std::string, std::string> env = {{"_", dir.at("lumenta")},
                                              {"GP2X_VSYNC", "instant"},
                                              {"SDL_AUDIODRIVER", "dummy"},
                                              {"PROBE_OUT", dir.at("probe.log")}};
    if (!buttons.empty()) env["GP2X_BUTTONS"] = buttons;
    return env;
  }

  // The launcher is started with argument 0 only, from its own folder as working directory.
  ProcessResult run(const std::string& buttons = "") {
    return run_program({dir.at("lumenta")}, dir.path(), environment(buttons));
  }

  // The probe's record: "argv0=...|cwd=...|argc=1" lines.
  std::string started() const { return read_file(dir.at("probe.log")); }

  // argc is always 1 because the launcher passes no arguments to what it starts.
  std::string record(const std::string& argv0, const std::string& cwd) const {
    return "argv0=" + argv0 + "|cwd=" + cwd + "|argc=1\n";
  }

  TempFolder dir;
};

// One entry per button plus none, so every priority case below can be read off a single settings
// file.
const char* kAllButtons =
    "[button]\n"
    "a = ./prog_a\nb = ./prog_b\nx = ./prog_x\ny = ./prog_y\nl = ./prog_l\nr = ./prog_r\n"
    "none = ./prog_none\n";

// The cases show a fixed priority a, b, x, y, l, r, whatever order the buttons are listed in;
// unknown names such as start and up count as nothing held. Status 7 is what every case here
// expects once a probe has run.
TEST_F(LauncherTest, EachButtonStartsItsEntryAndTheFirstHeldWins) {
  for (const char* name :
       {"prog_a", "prog_b", "prog_x", "prog_y", "prog_l", "prog_r", "prog_none", "gp2xmenu"}) {
    probe(name);
  }
  settings(kAllButtons);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a", "prog_a"},   {"b", "prog_b"},     {"x", "prog_x"},   {"y", "prog_y"},
      {"l", "prog_l"},   {"r", "prog_r"},     {"a,x", "prog_a"}, {"x,a", "prog_a"},
      {"r,l", "prog_l"}, {"y,b,r", "prog_b"}, {"", "prog_none"}, {"start,up", "prog_none"},
  };
  for (const auto& c : cases) {
    // Removing the log first keeps a record left by the previous case from passing this one.
    unlink(dir.at("probe.log").c_str());
    const ProcessResult result = run(c.first);
    EXPECT_EQ(result.status, 7) << c.first << "\n" << result.out;
    EXPECT_EQ(started(), record("./" + c.second, dir.path())) << "buttons " << c.first;
    // Without an "exit" line, the launcher's own exit handlers never ran after the shutdown.
    EXPECT_EQ(lines_among(result.out, kLifecycleTexts),
              (std::vector<std::string>{"Init OK", "shutdown"}))
        << c.first;
  }
}

// Only a is held without a key, but x is also held; the result shows the first held button
// decides, and a missing key means none.
TEST_F(LauncherTest, HeldButtonWithoutKeyGoesToNoneNotToTheNextButton) {
  probe("prog_x");
  probe("prog_none");
  settings("[button]\nx = ./prog_x\nnone = ./prog_none\n");
  const ProcessResult result = run("a,x");
  EXPECT_EQ(result.status, 7);
  EXPECT_EQ(started(), record("./prog_none", dir.path()));
}

// Without a none entry and with no key for the held button, the fallback is ./gp2xmenu in the
// launcher's folder.
TEST_F(LauncherTest, WithoutNoneTheMenuIsStartedFromTheOwnFolder) {
  probe("gp2xmenu");
  settings("[button]\nb = ./prog_b\n");
  const ProcessResult result = run("a");
  EXPECT_EQ(result.status, 7);
  EXPECT_EQ(started(), record("./gp2xmenu", dir.path()));
}

// A settings file that is a FIFO nobody writes is as a missing one: the menu is started. Should
// the launcher still wait on the FIFO after 10 s, a guard gives it a writer again and again, so
// that it goes on and the test fails instead of hanging.
TEST_F(LauncherTest, SettingsFileThatIsAFifoIsAsAMissingOne) {
  // First the plain missing file, as the baseline the FIFO run must match.
  probe("gp2xmenu");
  const ProcessResult missing = run();
  EXPECT_EQ(missing.status, 7);
  EXPECT_EQ(started(), record("./gp2xmenu", dir.path()));
  unlink(dir.at("probe.log").c_str());

  // A FIFO with no writer would block an ordinary blocking open for reading.
  const std::string fifo = dir.at("lumenta.ini");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  std::atomic<bool> done(false);
  std::atomic<bool> waited(false);
  std::thread guard([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      // For the first 10 s the guard only sleeps; past the deadline it tries a writer every 50 ms
      // until the run ends.
      if (std::chrono::steady_clock::now() < deadline) continue;
      // Opens only while a reader has the FIFO open.
      const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        // A successful non-blocking open means the launcher still held the FIFO open for reading
        // after 10 s.
        waited = true;
        close(fd);
      }
    }
  });
  const ProcessResult result = run();
  // done is set only after the run returns, so the guard stops and can be joined before waited is
  // read.
  done = true;
  guard.join();
  EXPECT_FALSE(waited) << "the launcher waited for a writer of its settings file";
  EXPECT_EQ(result.status, 7);
  EXPECT_EQ(started(), record("./gp2xmenu", dir.path()));
}

TEST_F(LauncherTest, MenuVariantsAreTriedInOrderWithTheirArgumentZero) {
  struct Case {
    std::vector<std::string> present;
    std::string argv0;
  };
  const std::vector<Case> cases = {
      {{"gp2xmenu.pge", "gp2xmenu.pgu"}, "gp2xmenu.gpe"},
      {{"gp2xmenu.pgu"}, "gp2xmenu.gpu"},
  };
  for (const Case& c : cases) {
    // Both variants are removed so that each case sees only its own present set.
    for (const char* name : {"gp2xmenu.pge", "gp2xmenu.pgu"}) unlink(dir.at(name).c_str());
    unlink(dir.at("probe.log").c_str());
    for (const std::string& name : c.present) probe(name);
    const ProcessResult result = run();
    EXPECT_EQ(result.status, 7);
    EXPECT_EQ(started(), record(c.argv0, dir.path()));
    // A shutdown line comes before the failed ./gp2xmenu attempt and another before the variant
    // that starts.
    EXPECT_EQ(
        lines_among(result.out, {"Init OK", "shutdown", "exit", "failed to call: ./gp2xmenu"}),
        (std::vector<std::string>{"Init OK", "shutdown", "failed to call: ./gp2xmenu",
                                  "shutdown"}));
  }
}

// With no probe anywhere, every start fails and the process itself ends: two exit lines, each
// after a shutdown, and status 0.
TEST_F(LauncherTest, NothingRunnableEndsWithExitTwiceAndStatusZero) {
  const ProcessResult result = run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(lines_among(result.out, {"Init OK", "shutdown", "exit", "failed to call: ./gp2xmenu"}),
            (std::vector<std::string>{"Init OK", "shutdown", "failed to call: ./gp2xmenu",
                                      "shutdown", "exit", "shutdown", "exit"}));
  // The display clean-up is the last exit handler and ends without a line end.
  const std::string tail = "Cleaning up...";
  ASSERT_GE(result.out.size(), tail.size());
  EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), tail);
  EXPECT_EQ(result.err, "");
}

// After missing.gpe fails, the launcher goes to the menu and not to the none entry, although
// prog_none exists.
TEST_F(LauncherTest, FailedStartDoesNotTryTheOtherEntries) {
  probe("prog_none");
  probe("gp2xmenu.pge");
  settings("[button]\na = ./missing.gpe\nnone = ./prog_none\n");
  const ProcessResult result = run("a");
  EXPECT_EQ(result.status, 7);
  EXPECT_NE(result.out.find("failed to call: ./missing.gpe\n"), std::string::npos);
  EXPECT_EQ(started(), record("gp2xmenu.gpe", dir.path()));
}

// The launcher is run from another folder, so the cwd column shows which directory change took
// effect.
TEST_F(LauncherTest, PathFormsAndTheDirectoryChange) {
  TempFolder elsewhere;
  probe("game.gpe");
  probe("menu/alt.gpe");
  probe("games/games/x.gpe");
  probe("gp2xmenu.pge");
  struct Case {
    std::string path;
    std::string argv0;
    std::string cwd;
    std::string failure;
  };
  // menu/alt.gpe fails because, after changing into menu, it would be menu/menu/alt.gpe. An
  // absolute path moves the working directory to its own folder.
  const std::vector<Case> cases = {
      // No "/": the directory change fails and the exec runs in the launcher's own folder.
      {"game.gpe", "game.gpe", dir.path(), ""},
      {dir.at("menu/alt.gpe"), dir.at("menu/alt.gpe"), dir.at("menu"), ""},
      // After the change into games the path is resolved from there.
      {"games/x.gpe", "games/x.gpe", dir.at("games"), ""},
      {"menu/alt.gpe", "gp2xmenu.gpe", dir.path(), "failed to call: menu/alt.gpe"},
      {"/lumenta-test-missing.gpe", "gp2xmenu.gpe", dir.path(),
       "failed to call: /lumenta-test-missing.gpe"},
  };
  for (const Case& c : cases) {
    unlink(dir.at("probe.log").c_str());
    settings("[button]\nnone = " + c.path + "\n");
    // The working directory at start is elsewhere, not the launcher's folder.
    const ProcessResult result = run_program({dir.at("lumenta")}, elsewhere.path(), environment());
    EXPECT_EQ(result.status, 7) << c.path;
    EXPECT_EQ(started(), record(c.argv0, c.cwd)) << c.path;
    if (!c.failure.empty()) {
      EXPECT_NE(result.out.find(c.failure + "\n"), std::string::npos) << result.out;
    } else {
      EXPECT_EQ(result.out.find("failed to call"), std::string::npos) << result.out;
    }
  }
}

// Section and key names match regardless of case. NO_FILE skips an entry and NO_DATA sends the
// launcher to the menu, but their lowercase forms are taken as paths to start.
TEST_F(LauncherTest, NamesIgnoreCaseButTheMarkersDoNot) {
  probe("prog_a");
  probe("prog_none");
  probe("gp2xmenu.pge");
  struct Case {
    std::string ini;
    std::string argv0;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {"[BUTTON]\nA = ./prog_a\n", "./prog_a", ""},
      {"[button]\na = NO_FILE\nnone = ./prog_none\n", "./prog_none", ""},
      {"[button]\na = NO_DATA\nnone = NO_FILE\n", "gp2xmenu.gpe", "failed to call: ./gp2xmenu"},
      {"[button]\na = no_data\nnone = ./prog_none\n", "gp2xmenu.gpe", "failed to call: no_data"},
  };
  for (const Case& c : cases) {
    unlink(dir.at("probe.log").c_str());
    settings(c.ini);
    const ProcessResult result = run("a");
    EXPECT_EQ(result.status, 7) << c.ini;
    EXPECT_EQ(started(), record(c.argv0, dir.path())) << c.ini;
    if (!c.failure.empty()) {
      EXPECT_NE(result.out.find(c.failure + "\n"), std::string::npos);
    }
  }
}

// elsewhere has its own settings file and program, so the record shows which folder the launcher
// settled in.
TEST_F(LauncherTest, OwnFolderComesFromUnderscoreThroughItsRealPath) {
  TempFolder elsewhere;
  probe("prog_none");
  settings("[button]\nnone = ./prog_none\n");
  copy_file(PROBE_BINARY, elsewhere.at("other_prog"));
  write_file(elsewhere.at("lumenta.ini"), "[button]\nnone = ./other_prog\n");
  // The link lies in elsewhere but resolves into dir, so the real path, not the link's folder,
  // must be used.
  ASSERT_EQ(symlink(dir.at("lumenta").c_str(), elsewhere.at("link").c_str()), 0);

  // "_" through a link: the real folder is the launcher's.
  auto env = environment();
  env["_"] = elsewhere.at("link");
  ProcessResult result = run_program({dir.at("lumenta")}, elsewhere.path(), env);
  EXPECT_EQ(result.status, 7);
  EXPECT_EQ(started(), record("./prog_none", dir.path()));

  // "_" unset: the folder is not changed.
  unlink(dir.at("probe.log").c_str());
  // Without "_" the launcher stays in its starting folder and reads that folder's settings.
  env.erase("_");
  result = run_program({dir.at("lumenta")}, elsewhere.path(), env);
  EXPECT_EQ(result.status, 7);
  EXPECT_EQ(started(), record("./other_prog", elsewhere.path()));

  // "_" naming nothing that exists: likewise.
  unlink(dir.at("probe.log").c_str());
  env["_"] = elsewhere.at("no-such-file");
  result = run_program({dir.at("lumenta")}, elsewhere.path(), env);
  EXPECT_EQ(result.status, 7);
  EXPECT_EQ(started(), record("./other_prog", elsewhere.path()));
}

// The launcher's status is the started program's, here the script's exit 5, and the script runs in
// the launcher's folder.
TEST_F(LauncherTest, ScriptsAreStartedToo) {
  write_file(dir.at("start.sh"), "#!/bin/sh\necho \"script in $(pwd)\"\nexit 5\n", true);
  settings("[button]\nnone = ./start.sh\n");
  const ProcessResult result = run();
  EXPECT_EQ(result.status, 5);
  EXPECT_NE(result.out.find("script in " + dir.path() + "\n"), std::string::npos);
}

// The missing hack ends the launcher before "Init OK", yet both shutdown and exit still appear,
// with status 42.
TEST_F(LauncherTest, MissingMmuHackEndsThroughTheEndHandlerWithItsStatus) {
  auto env = environment();
  env["GP2X_MMUHACK"] = "missing";
  const ProcessResult result = run_program({dir.at("lumenta")}, dir.path(), env);
  EXPECT_EQ(result.status, 42);
  EXPECT_NE(result.out.find("MMU hack failed"), std::string::npos);
  EXPECT_EQ(lines_among(result.out, kLifecycleTexts),
            (std::vector<std::string>{"shutdown", "exit"}));
}

}  // namespace
