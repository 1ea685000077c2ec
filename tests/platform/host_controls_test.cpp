// The model's controls read from the environment: every button control, the other variables,
// and bad values (one message on standard error, then the default).
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/host_test_support.h"
#include "tests/support/captured_output.h"

namespace {

// Parses the environment with one variable set, capturing what is printed.
HostModelConfig parse_with(const char* name, const char* value, std::string* err) {
  // Clearing before and after makes each call see only the one variable and leaves no control
  // behind for the next test.
  clear_controls();
  setenv(name, value, 1);
  capture_stderr();
  // Capture surrounds only the parse, so err holds exactly the messages this one value caused.
  HostModelConfig c = host_model_config_from_environment();
  *err = captured_stderr();
  clear_controls();
  return c;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // Searching again from at + 1 counts overlapping matches too.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    n++;
  }
  return n;
}

TEST(HostControls, EveryButtonName) {
  const char* names[] = {"up",         "up-left", "left",     "down-left", "down",
                         "down-right", "right",   "up-right", "start",     "select",
                         "l",          "r",       "a",        "b",         "x",
                         "y",          "vol-up",  "vol-down", "stick"};
  // The name at index bit must select exactly 1 << bit, so the array's order is the bit order: up
  // is bit 0 and stick is bit 18.
  for (uint32_t bit = 0; bit < 19; bit++) {
    std::string err;
    HostModelConfig c = parse_with("GP2X_BUTTONS", names[bit], &err);
    EXPECT_EQ(c.buttons, 1u << bit) << names[bit];
    EXPECT_TRUE(err.empty()) << err;
  }
}

TEST(HostControls, ButtonListsAndNumbers) {
  struct Case {
    const char* value;
    uint32_t word;
  };
  // clang-format off
  const Case cases[] = {
      {"a,b", (1u << 12) | (1u << 13)},
      {" l , r ,start", (1u << 10) | (1u << 11) | (1u << 8)},
      {"vol-up,vol-down", (1u << 16) | (1u << 17)},
      {"A,Select", (1u << 12) | (1u << 9)},
      {"a,,a,", 1u << 12},
      {"4096", 1u << 12},
      {"0x1000", 1u << 12},
      {"0X70000", 0x70000},
      {"0", 0},
      {"4294967295", 0xFFFFFFFF},
      {"0xffffffff", 0xFFFFFFFF},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Names match regardless of case and surrounding spaces; repeated and empty items add nothing;
    // a number is read as decimal or as hex with either prefix, up to the full 32 bits.
    std::string err;
    EXPECT_EQ(parse_with("GP2X_BUTTONS", c.value, &err).buttons, c.word) << c.value;
    EXPECT_TRUE(err.empty()) << c.value << ": " << err;
  }
}

TEST(HostControls, UnknownButtonNameIsReportedOnceAndTheOthersHold) {
  clear_controls();
  setenv("GP2X_BUTTONS", "a,jump,b", 1);
  capture_stderr();
  // The word is fixed at reset from the environment: ten polls must give the same value, the
  // unknown name must appear once on a single line, and a and b must still hold.
  host_model_reset_from_environment();
  int fd = platform_gpio_open();
  uint32_t word = 0;
  for (int i = 0; i < 10; i++) {
    ASSERT_EQ(platform_gpio_read(fd, &word), 4);
  }
  platform_gpio_close(fd);
  std::string err = captured_stderr();
  clear_controls();
  EXPECT_EQ(word, (1u << 12) | (1u << 13));
  EXPECT_EQ(count(err, "jump"), 1u) << err;
  EXPECT_EQ(count(err, "\n"), 1u) << err;
}

TEST(HostControls, OtherVariables) {
  std::string err;
  EXPECT_FALSE(parse_with("GP2X_GPIO", "missing", &err).gpio_present);
  EXPECT_TRUE(parse_with("GP2X_GPIO", "present", &err).gpio_present);
  EXPECT_EQ(parse_with("GP2X_VSYNC", "instant", &err).vsync, HostVsyncMode::kInstant);
  EXPECT_EQ(parse_with("GP2X_VSYNC", "timed", &err).vsync, HostVsyncMode::kTimed);
  EXPECT_EQ(parse_with("GP2X_MMUHACK", "loadable", &err).mmuhack, HostMmuhackState::kLoadable);
  EXPECT_EQ(parse_with("GP2X_MMUHACK", "missing", &err).mmuhack, HostMmuhackState::kMissing);
  EXPECT_EQ(parse_with("GP2X_MMUHACK", "present", &err).mmuhack, HostMmuhackState::kPresent);
  EXPECT_EQ(parse_with("GP2X_DEVICE_ID", "MY-DEVICE", &err).device_id, "MY-DEVICE");
  // A path under a fresh temporary folder names a file that does not exist yet.
  const std::string shot = make_temp_dir() + "/x.png";  // a new file
  EXPECT_EQ(parse_with("GP2X_SCREENSHOT", shot.c_str(), &err).screenshot, shot);
  EXPECT_EQ(parse_with("GP2X_BUTTONS_FILE", "/tmp/b", &err).buttons_file, "/tmp/b");
  EXPECT_TRUE(err.empty()) << err;

  clear_controls();
  // With no control set, every field takes its default: timed vsync, a present module and button
  // device, no buttons held and no files.
  HostModelConfig defaults = host_model_config_from_environment();
  EXPECT_EQ(defaults.buttons, 0u);
  EXPECT_TRUE(defaults.gpio_present);
  EXPECT_EQ(defaults.vsync, HostVsyncMode::kTimed);
  EXPECT_EQ(defaults.mmuhack, HostMmuhackState::kPresent);
  EXPECT_EQ(defaults.device_id, kHostDefaultDeviceId);
  EXPECT_TRUE(defaults.screenshot.empty());
  EXPECT_TRUE(defaults.buttons_file.empty());
}

// The two file controls name a relative file against the folder the process started in, even
// when the model is configured after a change of folder (the engine changes into its program's
// folder at start).
TEST(HostControls, RelativeFilesAreTakenFromTheStartFolder) {
  // getcwd with a null buffer and size 0 allocates the path, hence the free below.
  char* cwd = getcwd(nullptr, 0);
  ASSERT_NE(cwd, nullptr);
  const std::string start = cwd;
  free(cwd);
  // The working folder changes for the rest of this test's scope, while the expected paths are
  // still built from start.
  CurrentFolder elsewhere(make_temp_dir());
  ASSERT_TRUE(elsewhere.ok());
  std::string err;
  EXPECT_EQ(parse_with("GP2X_SCREENSHOT", "shots/x.png", &err).screenshot, start + "/shots/x.png");
  EXPECT_EQ(parse_with("GP2X_BUTTONS_FILE", "buttons.bin", &err).buttons_file,
            start + "/buttons.bin");
  EXPECT_TRUE(err.empty()) << err;
}

// Bad values: one clear message naming the variable, then the default.
TEST(HostControls, BadValuesGiveOneMessageAndTheDefault) {
  struct Case {
    const char* name;
    const char* value;
  };
  // clang-format off
  const Case cases[] = {
      {"GP2X_BUTTONS", "0x100000000"}, {"GP2X_BUTTONS", "12abc"},
      {"GP2X_BUTTONS", "0x"},          {"GP2X_BUTTONS", "99999999999999999999999"},
      {"GP2X_GPIO", "absent"},         {"GP2X_VSYNC", "fast"},
      {"GP2X_VSYNC", "60"},            {"GP2X_MMUHACK", "yes"},
      {"GP2X_DEVICE_ID", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
  };
  // clang-format on
  HostModelConfig defaults;
  // A default-constructed config is the expectation for every bad case. 0x100000000 needs 33 bits,
  // the long decimal overflows, and "12abc" and a bare "0x" are not whole numbers. A 25-character
  // device id is one too many, where 24 is accepted.
  for (const Case& c : cases) {
    std::string err;
    HostModelConfig got = parse_with(c.name, c.value, &err);
    // Exactly one line, naming both the variable and the value.
    EXPECT_EQ(count(err, "\n"), 1u) << c.name << "=" << c.value << ": " << err;
    EXPECT_NE(err.find(c.name), std::string::npos) << err;
    EXPECT_NE(err.find(c.value), std::string::npos) << err;
    EXPECT_EQ(got.buttons, defaults.buttons) << c.name;
    EXPECT_EQ(got.gpio_present, defaults.gpio_present) << c.name;
    EXPECT_EQ(got.vsync, defaults.vsync) << c.name;
    EXPECT_EQ(got.mmuhack, defaults.mmuhack) << c.name;
    EXPECT_EQ(got.device_id, defaults.device_id) << c.name;
  }
}

TEST(HostControls, EnvironmentReachesTheDevices) {
  clear_controls();
  setenv("GP2X_MMUHACK", "missing", 1);
  setenv("GP2X_GPIO", "missing", 1);
  host_model_reset_from_environment();
  // The controls are cleared before the opens, so the devices answer from the configuration taken
  // at reset, not from the environment at open time.
  clear_controls();
  EXPECT_EQ(platform_mmuhack_open(), -1);
  EXPECT_EQ(platform_gpio_open(), -1);
}

}  // namespace
