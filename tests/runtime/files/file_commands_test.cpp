// The file and directory commands on real files in a temporary folder, and the wildcard rule
// against a table and against a plain recursive reading of the rule.
#include "runtime/files/file_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>

#include "runtime/files/wildcard_match.h"
#include "tests/support/captured_output.h"
#include "tests/support/process_runner.h"

namespace {

RtString S(const std::string& text) { return RtString(text.c_str()); }

// Each byte is the low eight bits of one mt19937 draw, so the same size and seed always give the
// same content and a failing case can be rerun unchanged.
std::string random_bytes(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// Each test runs inside its own temporary folder, made current through `here`; SetUp stops the
// test if entering it failed, so relative names below never touch another folder.
class FileCommands : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(here.ok()); }

  TempFolder dir;
  CurrentFolder here{dir.path()};
};

TEST_F(FileCommands, ExistsAndSize) {
  write_file("Big.Bin", random_bytes(5000, 1));
  write_file("empty", "");
  // stdout_of runs the calls and returns what they print; here only their answers are checked.
  stdout_of([] {
    EXPECT_EQ(cmd_file_exists(S("Big.Bin")), 1.0);
    EXPECT_EQ(cmd_file_exists(S("big.bin")), 1.0);  // letter case ignored
    EXPECT_EQ(cmd_file_size(S("BIG.BIN")), 5000.0);
    EXPECT_EQ(cmd_file_exists(S("empty")), 1.0);
    EXPECT_EQ(cmd_file_size(S("empty")), 0.0);
    EXPECT_EQ(cmd_file_exists(S("missing")), 0.0);
    EXPECT_EQ(cmd_file_size(S("missing")), 0.0);
  });
}

TEST_F(FileCommands, CopyCopiesEveryBlock) {
  // Sizes just under, at and just over 4096 bytes, plus one spanning several 4096-byte runs, check
  // that a final partial run and an exact multiple both arrive whole.
  for (size_t size : {size_t{1}, size_t{4095}, size_t{4096}, size_t{4097}, size_t{10000}}) {
    const std::string bytes = random_bytes(size, static_cast<unsigned>(size));
    write_file("src.bin", bytes);
    write_file("dst.bin", std::string(20000, 'o'));  // a longer old target is replaced whole
    stdout_of([] { cmd_copy_file(S("src.bin"), S("dst.bin")); });
    EXPECT_EQ(read_file("dst.bin"), bytes) << size;
  }
  write_file("empty", "");
  stdout_of([] { cmd_copy_file(S("empty"), S("new-empty")); });
  EXPECT_EQ(access("new-empty", F_OK), 0);
  EXPECT_EQ(read_file("new-empty"), "");
}

TEST_F(FileCommands, CopyOntoItselfKeepsTheData) {
  const std::string bytes = random_bytes(6000, 7);
  write_file("Self.bin", bytes);
  ASSERT_EQ(link("Self.bin", "hard.bin"), 0);
  ASSERT_EQ(symlink("Self.bin", "soft.bin"), 0);
  // Each target names the source file itself: by another letter case, through a hard link, through
  // a symbolic link, or by a longer path. The copy must leave the 6000 bytes as they were rather
  // than empty the source before reading it.
  for (const char* target : {"Self.bin", "self.BIN", "hard.bin", "soft.bin", "./Self.bin"}) {
    stdout_of([&] { cmd_copy_file(S("Self.bin"), S(target)); });
    EXPECT_EQ(read_file("Self.bin"), bytes) << target;
  }
}

TEST_F(FileCommands, CopyFailures) {
  write_file("src.bin", "data");
  std::string out = stdout_of([] { cmd_copy_file(S("missing"), S("dst.bin")); });
  // A missing source prints a message and creates no target at all.
  EXPECT_EQ(access("dst.bin", F_OK), -1);
  out = stdout_of([] { cmd_copy_file(S("src.bin"), S("no-folder/dst.bin")); });
  EXPECT_NE(out.find("can't write to file: no-folder/dst.bin\n"), std::string::npos) << out;
  EXPECT_EQ(read_file("src.bin"), "data");
  // A write that fails part-way removes the partial copy, but never what is no copy: a link to
  // a device that takes no byte stays, and so does the device.
  write_file("big.bin", random_bytes(10000, 3));
  // Writes through this link reach /dev/full, so they fail part-way. Afterwards lstat shows the
  // link still exists, and stat shows the device is still a character device.
  ASSERT_EQ(symlink("/dev/full", "full"), 0);
  stdout_of([] { cmd_copy_file(S("big.bin"), S("full")); });
  struct stat info;
  EXPECT_EQ(lstat("full", &info), 0);
  ASSERT_EQ(stat("/dev/full", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST_F(FileCommands, DeleteAndDirectoryExists) {
  write_file("gone", "x");
  ASSERT_EQ(mkdir("sub", 0755), 0);
  // Answers 1 only for a folder; a plain file and a missing name both give 0.
  EXPECT_EQ(cmd_directory_exists("sub"), 1);
  EXPECT_EQ(cmd_directory_exists("gone"), 0);
  EXPECT_EQ(cmd_directory_exists("nothing"), 0);
  EXPECT_EQ(cmd_delete_file(S("gone")), 0);
  EXPECT_EQ(access("gone", F_OK), -1);
  // Deleting gives 0 on success and -1 when the name no longer exists.
  EXPECT_EQ(cmd_delete_file(S("gone")), -1);
}

TEST_F(FileCommands, CurrentDirectoryEndsWithASlash) {
  EXPECT_EQ(std::string(cmd_current_directory().CStr()), dir.path() + "/");
  {
    CurrentFolder root("/");
    ASSERT_TRUE(root.ok());
    EXPECT_STREQ(cmd_current_directory().CStr(), "/");
  }
  {
    // A folder whose name holds a backslash comes back with a slash in its place, so the expected
    // path reads back/slash/.
    ASSERT_EQ(mkdir("back\\slash", 0755), 0);
    CurrentFolder odd("back\\slash");
    ASSERT_TRUE(odd.ok());
    EXPECT_EQ(std::string(cmd_current_directory().CStr()), dir.path() + "/back/slash/");
  }
  // A path longer than any fixed buffer comes back whole.
  std::string deep = dir.path();
  // Twelve parts of 41 characters each add 492 characters to the folder path.
  for (int i = 0; i < 12; ++i) deep += "/" + std::string(40, static_cast<char>('a' + i));
  ASSERT_TRUE(make_folders(deep));
  CurrentFolder inside(deep);
  ASSERT_TRUE(inside.ok());
  EXPECT_EQ(std::string(cmd_current_directory().CStr()), deep + "/");
}

// The rule read directly: "*" any run, "?" any one character but ".", others by ASCII case.
bool reference_match(const char* p, const char* n) {
  // Empty pattern: a match only if the name is used up as well.
  if (*p == '\0') return *n == '\0';
  // A star first tries matching nothing; otherwise it swallows one name character and stays. For
  // "*ab" against "aab", the star takes the first 'a' and "ab" then matches.
  if (*p == '*') return reference_match(p + 1, n) || (*n != '\0' && reference_match(p, n + 1));
  if (*n == '\0') return false;
  // Bytes go through unsigned char because tolower with a negative char is undefined. For bytes
  // above 0x7F in the default locale, this means an exact comparison.
  const bool one = *p == '?' ? *n != '.'
                             : std::tolower(static_cast<unsigned char>(*p)) ==
                                   std::tolower(static_cast<unsigned char>(*n));
  return one && reference_match(p + 1, n + 1);
}

TEST(WildcardMatch, Table) {
  struct Case {
    const char* pattern;
    const char* name;
    int32_t match;
  };
  // clang-format off
  const Case cases[] = {
      {"*.TXT", "readme.txt", 1}, {"?.txt", "..txt", 0},     {"a*b*c", "aXbYbZc", 1},
      {"*", "", 1},               {"", "a", 0},              {"", "", 1},
      {"*.bmp", "p.bmp", 1},      {"*.bmp", "q.txt", 0},     {"*.bmp", "x.bmp.txt", 0},
      {"a*", "a", 1},             {"a**", "a", 1},           {"*a", "ba", 1},
      {"?", "", 0},               {"?", "ab", 0},            {"??", "ab", 1},
      {"a?c", "a.c", 0},          {"*c", "abcbc", 1},        {"*ab", "aab", 1},
      {"a*b", "ab", 1},           {"a*b", "abc", 0},         {"*.*", "name", 0},
      {"\xc9*", "\xc9t\xe9", 1},  {"\xe9", "\xc9", 0},       {"*x*y*", "axbxcy", 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The int32_t result is compared with 1 or 0, so any other nonzero answer counts as a
    // mismatch.
    EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
  }
}

TEST(WildcardMatch, AgreesWithTheRuleOnRandomPatterns) {
  std::mt19937 random(42);
  // Names use only the first four symbols, so they never contain a wildcard; '.' is included to
  // exercise the rule that '?' refuses a dot. Patterns have 0 to 6 symbols and names 0 to 7.
  const char alphabet[] = {'a', 'B', 'b', '.', '*', '?'};
  for (int i = 0; i < 20000; ++i) {
    std::string pattern;
    std::string name;
    for (unsigned n = random() % 7; n > 0; --n) pattern += alphabet[random() % 6];
    for (unsigned n = random() % 8; n > 0; --n) name += alphabet[random() % 4];
    EXPECT_EQ(wildcard_match(pattern.c_str(), name.c_str()),
              reference_match(pattern.c_str(), name.c_str()) ? 1 : 0)
        << pattern << " / " << name;
  }
}

}  // namespace
