// Line files on real files in a temporary folder: the commands' answers, the write-back at a
// switch and at exit (CR LF lines, padding with empty lines, atomic replacement, lines past
// the 256th kept, a file that could not be read left alone, the absolute path of the name),
// lines read whole, and a file found in a media pack.
#include "runtime/files/line_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/core/runtime_error.h"
#include "runtime/files/media_pack.h"
#include "runtime/files/text_file.h"
#include "tests/support/captured_output.h"
#include "tests/support/pack_writer.h"
#include "tests/support/test_folder.h"

namespace {

RtString S(const std::string& text) { return RtString(text.c_str()); }

void put_text(const std::string& path, const std::string& text) {
  ASSERT_TRUE(write_file(path, std::vector<uint8_t>(text.begin(), text.end()))) << path;
}

std::string text_of(const std::string& path) {
  const std::vector<uint8_t> bytes = read_file(path);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* listing = opendir(folder.c_str())) {
    while (dirent* e = readdir(listing)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(listing);
  }
  return names;
}

std::string read_line(const std::string& name, double line) {
  RtString text("unchanged");
  cmd_line_file_read(S(name), line, text);
  return text.CStr();
}

class LineFiles : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = make_test_folder("lines");
    ASSERT_FALSE(folder_.empty());
    here_ = new CurrentFolder(folder_);
    ASSERT_TRUE(here_->ok());
    init_line_file_cache();
    error_code = 0;
  }

  void TearDown() override {
    // Forget the cached file, so that the next test (or the exit) writes nothing.
    line_file_cache.changed = 0;
    capture_stdout();
    line_file_cache.Switch("");
    captured_stdout();
    delete here_;
    remove_test_folder(folder_);
  }

  // Names another file, so that the cached one is written back when changed.
  static void SwitchAway() {
    capture_stdout();
    line_file_cache.Switch("other-file");
    switch_output_ = captured_stdout();
  }

  std::string folder_;
  CurrentFolder* here_ = nullptr;
  static std::string switch_output_;
};

std::string LineFiles::switch_output_;

TEST_F(LineFiles, LineWrittenPastTheEndOfANewFilePadsWithEmptyLines) {
  const std::string path = folder_ + "/new.txt";
  EXPECT_EXIT(
      {
        capture_stdout();
        cmd_line_file_write(S("new.txt"), 2, S("a"));
        captured_stdout();
        // The file did not exist yet.
        std::exit(error_code == 3.0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(text_of(path), "\r\n\r\na\r\n");
}

TEST_F(LineFiles, ReadAnswers) {
  put_text("three.txt", "one\ntwo  \t\r\n12.5\n");
  EXPECT_EQ(read_line("three.txt", 0), "one");
  EXPECT_EQ(read_line("three.txt", 1.9), "two  ");  // truncated; control characters trimmed
  double value = 0;
  cmd_line_file_read_number(S("three.txt"), 2, value);
  EXPECT_EQ(value, 12.5);
  EXPECT_EQ(read_line("three.txt", 5), "NO_DATA");
  EXPECT_EQ(error_code, 0.0);

  struct Bad {
    double line;
    const char* text;
  };
  for (const Bad& bad : {Bad{300, "NO_DATA"}, Bad{256, "NO_DATA"}, Bad{-1, "NO_DATA"}}) {
    error_code = 0;
    EXPECT_EQ(read_line("three.txt", bad.line), bad.text) << bad.line;
    EXPECT_EQ(error_code, 7.0) << bad.line;
  }
  RtString out;
  error_code = 0;
  EXPECT_EQ(line_file_get("three.txt", 256, out), 7.0);
  EXPECT_EQ(line_file_get("three.txt", 255, out), 0.0);
  EXPECT_STREQ(out.CStr(), "NO_DATA");

  // A missing file: "NO_FILE" with error 3 once; the cache then holds the name without lines.
  error_code = 0;
  capture_stdout();
  EXPECT_EQ(line_file_get("missing.txt", 0, out), 3.0);
  captured_stdout();
  EXPECT_STREQ(out.CStr(), "NO_FILE");
  EXPECT_EQ(error_code, 3.0);
  error_code = 0;
  EXPECT_EQ(read_line("missing.txt", 0), "NO_DATA");
  EXPECT_EQ(error_code, 0.0);
  cmd_line_file_read_number(S("missing.txt"), 0, value);
  EXPECT_EQ(value, 0.0);
}

TEST_F(LineFiles, WritesChangeOnlyTheCacheUntilASwitch) {
  put_text("lf.txt", "a\nb\n");
  cmd_line_file_write(S("lf.txt"), 1, S("B"));
  cmd_line_file_write_number(S("lf.txt"), 3, 0.25);
  EXPECT_EQ(text_of("lf.txt"), "a\nb\n");
  EXPECT_EQ(read_line("lf.txt", 1), "B");
  EXPECT_EQ(line_file_put("lf.txt", 256, "x"), 7.0);
  EXPECT_EQ(error_code, 7.0);
  SwitchAway();
  EXPECT_EQ(text_of("lf.txt"), "a\r\nB\r\n\r\n.25\r\n");
}

// A NUL ends a line's text for the program, but the write-back gives every line the program
// did not write back byte for byte; a line it wrote is written as it was set.
TEST_F(LineFiles, WriteBackKeepsTheBytesOfLinesNotWritten) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string file;
    uint32_t line;
    const char* text;
    std::string expected;
  };
  const Case cases[] = {
      {"untouched lines", "ab\0cd\nline1\nxy\0\0z\n"s, 1, "NEW", "ab\0cd\r\nNEW\r\nxy\0\0z\r\n"s},
      {"the written line", "ab\0cd\r\nxy\0z\n"s, 0, "set", "set\r\nxy\0z\r\n"s},
      {"NULs only, then padding", "\0\0\r\n"s, 2, "x", "\0\0\r\n\r\nx\r\n"s},
      {"last line without a line end", "a\0b\r"s, 1, "n", "a\0b\r\r\nn\r\n"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_text("nul.txt", c.file);
    const std::string before = c.file.substr(0, c.file.find('\0'));
    EXPECT_EQ(read_line("nul.txt", 0), before.empty() ? "NO_DATA" : before);
    cmd_line_file_write(S("nul.txt"), c.line, S(c.text));
    SwitchAway();
    EXPECT_EQ(text_of("nul.txt"), c.expected);
  }
}

TEST_F(LineFiles, AlternatingFilesRewritesTheChangedOneAtEverySwitch) {
  put_text("a.txt", "a0\n");
  put_text("b.txt", "b0\n");
  struct stat before;
  ASSERT_EQ(stat("b.txt", &before), 0);
  for (const char* value : {"1", "2", "3"}) {
    cmd_line_file_write(S("a.txt"), 0, S(value));
    EXPECT_EQ(read_line("b.txt", 0), "b0");
    EXPECT_EQ(text_of("a.txt"), std::string(value) + "\r\n");
  }
  // Only a changed file is written: b.txt is still the file it was.
  SwitchAway();
  struct stat after;
  ASSERT_EQ(stat("b.txt", &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(text_of("b.txt"), "b0\n");
}

TEST_F(LineFiles, LinesAreReadWholeWhateverTheirLength) {
  const std::string long_line(2000, 'x');
  const std::string split_cr = std::string(1023, 'c');
  put_text("long.txt", "\n\r\n" + long_line + "\r\n" + split_cr + "\r\nend");
  EXPECT_EQ(read_line("long.txt", 0), "NO_DATA");
  EXPECT_EQ(read_line("long.txt", 1), "NO_DATA");
  EXPECT_EQ(read_line("long.txt", 2), long_line);
  EXPECT_EQ(read_line("long.txt", 3), split_cr);
  EXPECT_EQ(read_line("long.txt", 4), "end");
  // A file without any line end is one line.
  put_text("one.txt", std::string(100000, 'o') + std::string(1, '\0') + "hidden");
  EXPECT_EQ(read_line("one.txt", 0), std::string(100000, 'o'));
  EXPECT_EQ(read_line("one.txt", 1), "NO_DATA");

  const std::string longer(3000, 'y');
  cmd_line_file_write(S("long.txt"), 4, S(longer));
  SwitchAway();
  EXPECT_EQ(text_of("long.txt"),
            "\r\n\r\n" + long_line + "\r\n" + split_cr + "\r\n" + longer + "\r\n");
}

TEST_F(LineFiles, LinesAfterTheLastCachedOneAreKept) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + (i % 2 ? "\n" : "\r\n");
  put_text("many.txt", text);
  EXPECT_EQ(read_line("many.txt", 255), "line 255");
  cmd_line_file_write(S("many.txt"), 3, S("three"));
  SwitchAway();
  std::string expected;
  for (int i = 0; i < 256; ++i) {
    expected += (i == 3 ? "three" : "line " + std::to_string(i)) + "\r\n";
  }
  expected += text.substr(text.find("line 256"));
  EXPECT_EQ(text_of("many.txt"), expected);
}

TEST_F(LineFiles, FileThatCannotBeReadIsNotOverwritten) {
  // A folder where the file should be opens but cannot be read as a file.
  ASSERT_EQ(mkdir("d.txt", 0755), 0);
  put_text("d.txt/inside", "kept");
  capture_stdout();
  EXPECT_EQ(read_line("d.txt", 0), "NO_FILE");
  captured_stdout();
  EXPECT_EQ(error_code, 3.0);
  cmd_line_file_write(S("d.txt"), 0, S("new"));
  error_code = 0;
  SwitchAway();
  EXPECT_NE(switch_output_.find("can't write to file: d.txt\n"), std::string::npos)
      << switch_output_;
  EXPECT_EQ(error_code, 3.0);
  EXPECT_EQ(text_of("d.txt/inside"), "kept");
}

TEST_F(LineFiles, FileOverTheSizeLimitIsOneThatCannotBeRead) {
  // A line, then NUL bytes up to the size (a hole of a sparse file: no disk is used).
  for (const uint64_t size : {kMaxTextFileBytes, kMaxTextFileBytes + 1}) {
    const std::string name = "big" + std::to_string(size) + ".txt";
    put_text(name, "first\n");
    ASSERT_EQ(truncate(name.c_str(), static_cast<off_t>(size)), 0);
    const bool read = size <= kMaxTextFileBytes;
    error_code = 0;
    capture_stdout();
    EXPECT_EQ(read_line(name, 0), read ? "first" : "NO_FILE") << size;
    captured_stdout();
    EXPECT_EQ(error_code, read ? 0.0 : 3.0) << size;
    // What was not read is never replaced.
    cmd_line_file_write(S(name), 0, S("new"));
    SwitchAway();
    EXPECT_EQ(switch_output_.find("can't write to file"), read ? std::string::npos : 0u) << size;
    const std::string start = read ? "new\r\n" : "first\n";
    EXPECT_EQ(text_of(name).substr(0, start.size()), start) << size;
  }
}

TEST_F(LineFiles, FailedWriteBackLeavesTheOldFileWhole) {
  put_text("old.txt", "old\r\n");
  EXPECT_EXIT(
      {
        std::signal(SIGXFSZ, SIG_IGN);
        cmd_line_file_write(S("old.txt"), 1, S(std::string(100000, 'n')));
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = 4096;
        setrlimit(RLIMIT_FSIZE, &limit);
        SwitchAway();
        const bool reported =
            switch_output_.find("can't write to file: old.txt\n") != std::string::npos;
        std::_Exit(reported && error_code == 3.0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(text_of("old.txt"), "old\r\n");
  EXPECT_EQ(entries("."), std::vector<std::string>{"old.txt"});
}

TEST_F(LineFiles, FileIsKnownByItsAbsolutePath) {
  ASSERT_EQ(mkdir("elsewhere", 0755), 0);
  cmd_line_file_write(S("rel.txt"), 0, S("here"));
  {
    CurrentFolder moved("elsewhere");
    ASSERT_TRUE(moved.ok());
    SwitchAway();
  }
  EXPECT_EQ(text_of("rel.txt"), "here\r\n");
  EXPECT_EQ(entries("elsewhere"), std::vector<std::string>{});
}

TEST_F(LineFiles, FileFoundByLetterCaseIsTheOneWrittenBack) {
  put_text("Mixed.TXT", "m\n");
  capture_stdout();
  EXPECT_EQ(read_line("mixed.txt", 0), "m");
  captured_stdout();
  cmd_line_file_write(S("mixed.txt"), 1, S("n"));
  SwitchAway();
  EXPECT_EQ(text_of("Mixed.TXT"), "m\r\nn\r\n");
  EXPECT_EQ(entries(".").size(), 1u);
}

TEST_F(LineFiles, FileInsideAMediaPackIsWrittenBesideTheProgram) {
  PackWriter writer(false);
  const std::string text = "from pack\n";
  writer.AddEntry("packed.txt", std::vector<uint8_t>(text.begin(), text.end()));
  ASSERT_TRUE(write_file("data.pak", writer.Finish()));
  ASSERT_TRUE(create_media_packs());
  set_media_packs(S("data.pak"), S(""));
  capture_stdout();
  EXPECT_EQ(read_line("packed.txt", 0), "from pack");
  captured_stdout();
  cmd_line_file_write(S("packed.txt"), 1, S("mine"));
  SwitchAway();
  EXPECT_EQ(text_of("packed.txt"), "from pack\r\nmine\r\n");
  delete_media_packs();
}

TEST_F(LineFiles, ExitWritesTheChangedFileBack) {
  put_text("exit.txt", "x\n");
  EXPECT_EXIT(
      {
        cmd_line_file_write(S("exit.txt"), 0, S("written at exit"));
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(text_of("exit.txt"), "written at exit\r\n");
}

}  // namespace
