// The system commands: the split against the rule's table, the directory list of a folder the
// test lays out, the platform query (the EEPROM of the host model with an identification of
// the test's own, and with the device missing) and the library lookup in a real shared library
// built for the test.
#include "runtime/files/system_commands.h"

#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/host/host_model_test_access.h"
#include "runtime/core/engine_link.h"
#include "runtime/files/external_libraries.h"
#include "tests/support/captured_output.h"
#include "tests/support/process_runner.h"

namespace {

// Wraps the characters of a std::string in an RtString, so each case can be written as a plain
// literal.
RtString S(const std::string& text) { return RtString(text.c_str()); }

// Reads the first dimension of the runtime array, from index 0 up to dim0, into a vector, so a
// single comparison checks both the count and the order of the pieces.
std::vector<std::string> contents(StringArray& array) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < array.dim0; ++i) out.push_back(array.At(i, 0, 0, 0)->CStr());
  return out;
}

TEST(SplitString, PiecesFollowTheRule) {
  struct Case {
    const char* source;
    const char* delimiters;
    std::vector<std::string> pieces;
  };
  // Each character of the delimiter string is a delimiter. Leading delimiters and runs between
  // pieces give no empty pieces. A trailing run of n delimiters adds n-1 empty pieces: "a,,,"
  // gives "a" and two empty strings. A lone "," gives one empty piece. An empty delimiter set
  // returns the whole source.
  const Case cases[] = {
      {"a,b,c", ",", {"a", "b", "c"}},
      {"a,,b", ",", {"a", "b"}},
      {",a", ",", {"a"}},
      {",,,a", ",", {"a"}},
      {"a,", ",", {"a"}},
      {"a,,", ",", {"a", ""}},
      {"a,,,", ",", {"a", "", ""}},
      {",", ",", {""}},
      {"", ",", {}},
      {"a, b,c", ", ", {"a", "b", "c"}},
      {"no delimiters", "", {"no delimiters"}},
      {"x;y", ",", {"x;y"}},
  };
  for (const Case& c : cases) {
    StringArray array;
    const RtString source = S(c.source);
    // The command returns the piece count as a double, and that count must match dim0.
    EXPECT_EQ(cmd_split_string(source, array, S(c.delimiters)),
              static_cast<double>(c.pieces.size()))
        << c.source;
    EXPECT_EQ(array.dim0, static_cast<int32_t>(c.pieces.size())) << c.source;
    EXPECT_EQ(contents(array), c.pieces) << c.source;
    // The source string must come back unchanged by the split.
    EXPECT_STREQ(source.CStr(), c.source);
  }
  // An array of earlier pieces is emptied by a split with none.
  StringArray array;
  // Fills the array first, so the next split must also clear pieces that are already there.
  cmd_split_string(S("a,b"), array, S(","));
  EXPECT_EQ(cmd_split_string(RtString(), array, S(",")), 0.0);
  EXPECT_EQ(array.dim0, 0);
}

TEST(ListFiles, DirectoriesFirstThenTheMatchingFiles) {
  TempFolder dir;
  // The command lists the current folder, so the test moves into the temporary folder and stops if
  // that move fails.
  CurrentFolder here(dir.path());
  ASSERT_TRUE(here.ok());
  ASSERT_EQ(mkdir("x", 0755), 0);
  ASSERT_EQ(mkdir("y", 0755), 0);
  write_file("p.bmp", "");
  write_file("q.txt", "");
  write_file("R.BMP", "");
  ASSERT_EQ(symlink("x", "link-to-dir"), 0);
  ASSERT_EQ(symlink("nothing", "broken.bmp"), 0);  // stat fails: counted as a file

  // The order the system lists them in, split as the command splits them.
  std::vector<std::string> directories;
  std::vector<std::string> files;
  // The expected order comes from readdir itself. First come the five directory entries: ".",
  // "..", x, y, and the link to x. Then come the matching files. R.BMP counts as matching "*.bmp",
  // so case is ignored, and only q.txt is left out.
  DIR* listing = opendir(".");
  ASSERT_NE(listing, nullptr);
  while (dirent* e = readdir(listing)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || name == "x" || name == "y" || name == "link-to-dir") {
      directories.push_back(name);
    } else if (name != "q.txt") {
      files.push_back(name);
    }
  }
  closedir(listing);
  std::vector<std::string> expected = directories;
  expected.insert(expected.end(), files.begin(), files.end());

  StringArray array;
  // The result packs two counts as directories times 65536 plus files. Here that is 5 directories
  // and 3 files (p.bmp, R.BMP, broken.bmp): 5 * 65536 + 3 = 327683.
  EXPECT_EQ(cmd_list_files(S("*.bmp"), array), 5 * 65536.0 + 3);
  EXPECT_EQ(contents(array), expected);

  // Only directories left when nothing matches; a folder that is gone lists nothing.
  EXPECT_EQ(cmd_list_files(S("*.none"), array), 5 * 65536.0);
  ASSERT_EQ(mkdir("gone", 0755), 0);
  CurrentFolder inside("gone");
  ASSERT_TRUE(inside.ok());
  // Removes the folder while it is the current one, so the listing cannot be opened. The command
  // then returns 0 and empties the array left by the earlier call.
  ASSERT_EQ(rmdir((dir.path() + "/gone").c_str()), 0);
  EXPECT_EQ(cmd_list_files(S("*"), array), 0.0);
  EXPECT_EQ(array.dim0, 0);
}

TEST(PlatformInfo, KeysIgnoreCaseAndAreUpperCasedInPlace) {
  struct Case {
    const char* key;
    const char* answer;
    const char* key_after;
  };
  // An empty key answers LINUX. Any casing of "device" answers GP2X. Other keys, including near
  // misses such as "devices", answer NO_DATA.
  const Case cases[] = {
      {"", "LINUX", ""},
      {"device", "GP2X", "DEVICE"},
      {"DeViCe", "GP2X", "DEVICE"},
      {"linux", "NO_DATA", "LINUX"},
      {"devices", "NO_DATA", "DEVICES"},
  };
  for (const Case& c : cases) {
    RtString key = S(c.key);
    EXPECT_STREQ(cmd_platform_info(key).CStr(), c.answer) << c.key;
    // The key is passed by reference and comes back upper-cased in place, even when it does not
    // match.
    EXPECT_STREQ(key.CStr(), c.key_after);
  }
}

TEST(PlatformInfo, TimeIsTheLocalTimeWithoutLeadingZeros) {
  // Builds the expected text with std::to_string, so no field is padded: 9:05:03 would read
  // "9:5:3".
  auto text_of = [](time_t t) {
    struct tm local;
    localtime_r(&t, &local);
    return std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
           std::to_string(local.tm_mday) + " " + std::to_string(local.tm_hour) + ":" +
           std::to_string(local.tm_min) + ":" + std::to_string(local.tm_sec);
  };
  const time_t before = std::time(nullptr);
  RtString key("Time");
  const std::string answer = cmd_platform_info(key).CStr();
  const time_t after = std::time(nullptr);
  // Accepts the text for either second, because the call may cross a second boundary.
  EXPECT_TRUE(answer == text_of(before) || answer == text_of(after)) << answer;
}

TEST(PlatformInfo, IdentificationComesFromTheEeprom) {
  struct Case {
    const char* device_id;  // null: the model's default
    const char* answer;
  };
  const Case cases[] = {
      {"GP2X-TEST-0042", "GP2X-TEST-0042"},
      {"ABCDEFGHIJKLMNOPQRSTUVWX", "ABCDEFGHIJKLMNOPQRSTUVWX"},  // all 24 bytes, no zero
      {nullptr, kHostDefaultDeviceId},
  };
  for (const Case& c : cases) {
    if (c.device_id != nullptr) {
      // The model takes its identification from this variable when it is reset from the
      // environment.
      setenv("GP2X_DEVICE_ID", c.device_id, 1);
    } else {
      unsetenv("GP2X_DEVICE_ID");
    }
    host_model_reset_from_environment();
    RtString key("id");
    EXPECT_STREQ(cmd_platform_info(key).CStr(), c.answer);
    // The query must close every descriptor it opens on the device.
    EXPECT_EQ(host_model_open_descriptors(), 0);
  }
  unsetenv("GP2X_DEVICE_ID");

  HostModelConfig missing;
  // With no I2C device present, the identification query answers NO_DATA. The default
  // configuration is restored at the end for later tests.
  missing.i2c_present = false;
  host_model_reset(missing);
  RtString key("ID");
  EXPECT_STREQ(cmd_platform_info(key).CStr(), "NO_DATA");
  host_model_reset(HostModelConfig());
}

TEST(ExternalLibraries, FunctionsAreFoundInRegisteredLibraries) {
  init_external_libraries();
  // Registers the library by hand: its handle, and its name in lower case.
  void* handle = dlopen(EXTERNAL_LIBRARY, RTLD_NOW);
  ASSERT_NE(handle, nullptr) << dlerror();
  ASSERT_TRUE(library_handles.Append(handle));
  ASSERT_TRUE(library_names.Append(RtString("libzt_test_external_library.so")));
  EXPECT_EQ(library_handles.capacity, 512);

  // The lookup matches the name whatever its case and lower-cases the caller's string in place.
  // `function` starts non-null, so a null result shows the call really wrote it.
  RtString library("LibZT_Test_External_Library.SO");
  void* function = &library;
  resolve_library_function(library, RtString("zt_external_answer"), function);
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(reinterpret_cast<int (*)()>(function)(), 42);
  EXPECT_STREQ(library.CStr(), "libzt_test_external_library.so");

  resolve_library_function(library, RtString("no_such_function"), function);
  EXPECT_EQ(function, nullptr);

  // An unknown library: null, and the message only with debug output on.
  for (int32_t debug : {0, 1}) {
    // The failure message uses the lower-cased name and ends with no newline. It is printed only
    // when debug_output is non-zero.
    debug_output = debug;
    RtString other("Other.so");
    function = &other;
    capture_stdout();
    resolve_library_function(other, RtString("zt_external_answer"), function);
    EXPECT_EQ(captured_stdout(), debug ? "Failed to load: other.so" : "");
    EXPECT_EQ(function, nullptr);
  }
  debug_output = 0;

  capture_stdout();
  // Destroying the registry closes the single library registered here. After that, lookups in it
  // find nothing.
  destroy_external_libraries();
  EXPECT_EQ(captured_stdout(), "library closed\n");
  resolve_library_function(library, RtString("zt_external_answer"), function);
  EXPECT_EQ(function, nullptr);
}

}  // namespace
