// fopen_case: exact names, case variants as bare names and after a directory, directories
// that cannot be listed, no match, write modes, and the exact lines printed on the way.

#include "runtime/files/fopen_case.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/captured_output.h"
#include "tests/support/test_folder.h"

namespace {

class FopenCase : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_test_folder("fopen");
    ASSERT_FALSE(dir_.empty());
    ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    ASSERT_EQ(mkdir("maps", 0700), 0);
    ASSERT_EQ(mkdir("data", 0700), 0);
    Write("level1.txt", "one");
    Write("maps/level1.txt", "maps one");
    Write("data/level1.txt", "data one");
  }
  void TearDown() override {
    ASSERT_EQ(chdir(old_cwd_), 0);
    ASSERT_TRUE(remove_test_folder(dir_));
  }
  static void Write(const char* path, const char* text) {
    FILE* f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
  }
  static std::string Read(FILE* f) {
    std::string out;
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<char>(c));
    std::fclose(f);
    return out;
  }
  // Runs fopen_case and keeps what it printed.
  FILE* Open(const std::string& path, const char* mode, std::string* printed) {
    capture_stdout();
    FILE* f = fopen_case(path.c_str(), mode);
    *printed = captured_stdout();
    return f;
  }

  std::string dir_;
  char old_cwd_[4096];
};

TEST_F(FopenCase, OpensAndReportsAsTheDiskSpellsIt) {
  const std::string internal =
      "internal error: relative pathname and non-matching case sensitivity\n";
  struct Case {
    std::string path;
    std::string content;  // empty: null expected
    std::string printed;
  };
  const Case cases[] = {
      {"level1.txt", "one", ""},
      {"maps/level1.txt", "maps one", ""},
      {"LEVEL1.TXT", "one",
       "fopen(\"LEVEL1.TXT\", \"rb\") failed\ncan open(\"level1.txt\", \"rb\");\n"},
      {"./maps/Level1.txt", "maps one",
       "fopen(\"./maps/Level1.txt\", \"rb\") failed\n" + internal +
           "can open(\"./maps/level1.txt\", \"rb\");\n"},
      {dir_ + "/maps/LeVeL1.TxT", "maps one",
       "fopen(\"" + dir_ + "/maps/LeVeL1.TxT\", \"rb\") failed\n" + internal + "can open(\"" +
           dir_ + "/maps/level1.txt\", \"rb\");\n"},
      // Only the last element is matched by letter case.
      {"Data/Level1.TXT", "",
       "fopen(\"Data/Level1.TXT\", \"rb\") failed\n" + internal +
           "cannot read directory Data - watch case sensitivity for directory names!\n"
           "fopen_case - bailing out\n"},
      // A directory part that is a plain file cannot be listed either.
      {"level1.txt/x", "",
       "fopen(\"level1.txt/x\", \"rb\") failed\n" + internal +
           "cannot read directory level1.txt - watch case sensitivity for directory names!\n"
           "fopen_case - bailing out\n"},
      // Directly under the root: the directory part is empty.
      {"/Zt_No_Such_File.bin", "",
       "fopen(\"/Zt_No_Such_File.bin\", \"rb\") failed\n" + internal +
           "cannot read directory  - watch case sensitivity for directory names!\n"
           "fopen_case - bailing out\n"},
      {"level2.txt", "", "fopen(\"level2.txt\", \"rb\") failed\nfopen_case - bailing out\n"},
      {"maps/level2.txt", "",
       "fopen(\"maps/level2.txt\", \"rb\") failed\n" + internal + "fopen_case - bailing out\n"},
      {std::string(1022, 'a'), "",
       "fopen(\"" + std::string(1022, 'a') + "\", \"rb\") failed\nfopen_case - bailing out\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string printed;
    FILE* f = Open(c.path, "rb", &printed);
    EXPECT_EQ(printed, c.printed);
    if (c.content.empty()) {
      EXPECT_EQ(f, nullptr);
    } else {
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(Read(f), c.content);
    }
  }
}

TEST_F(FopenCase, WriteModes) {
  std::string printed;
  // A file that exists in no letter case is not created.
  EXPECT_EQ(Open("new.txt", "wb", &printed), nullptr);
  EXPECT_EQ(printed, "fopen(\"new.txt\", \"rb\") failed\nfopen_case - bailing out\n");
  EXPECT_NE(access("new.txt", F_OK), 0);

  // An existing file opens under its exact name with the requested mode.
  FILE* f = Open("level1.txt", "ab", &printed);
  ASSERT_NE(f, nullptr);
  std::fputs("+", f);
  std::fclose(f);
  EXPECT_EQ(printed, "");

  // A case variant opens the file the disk holds with the requested mode.
  f = Open("MAPS/../maps/LEVEL1.TXT", "ab", &printed);
  EXPECT_EQ(f, nullptr);  // "MAPS" itself is not matched
  f = Open("Level1.Txt", "ab", &printed);
  ASSERT_NE(f, nullptr);
  std::fputs("!", f);
  std::fclose(f);
  EXPECT_EQ(printed, "fopen(\"Level1.Txt\", \"rb\") failed\ncan open(\"level1.txt\", \"ab\");\n");
  f = std::fopen("level1.txt", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Read(f), "one+!");
  EXPECT_NE(access("Level1.Txt", F_OK), 0);
}

TEST_F(FopenCase, MatchThatCannotBeOpenedReportsAndFails) {
  // "MAPS" matches the directory maps, which opens for reading but not for writing.
  std::string printed;
  EXPECT_EQ(Open("MAPS", "wb", &printed), nullptr);
  EXPECT_EQ(printed, "fopen(\"MAPS\", \"rb\") failed\ncan open(\"maps\", \"wb\");\n");
}

}  // namespace
