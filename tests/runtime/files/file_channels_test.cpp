// File channels on real files in a temporary folder: the byte layout of every value written,
// values read back, lines read whole, the end-of-file answers, and the runtime errors 7 (bad
// channel number) and 3 (closed channel, short read, failed write or close), which end the
// program and are therefore run in a child process (the stand-in end handler exits with 64 +
// the error code).
#include "runtime/files/file_channels.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "runtime/core/runtime_error.h"
#include "tests/support/captured_output.h"
#include "tests/support/process_runner.h"

namespace {

constexpr int kError3 = 64 + 3;
constexpr int kError7 = 64 + 7;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

RtString S(const std::string& text) { return RtString(text.c_str()); }

// A file of hole NUL bytes (a hole of a sparse file: no disk is used) followed by tail.
void write_hole_then(const std::string& path, off_t hole, const std::string& tail) {
  write_file(path, "");
  ASSERT_EQ(truncate(path.c_str(), hole), 0);
  std::ofstream(path, std::ios::binary | std::ios::app) << tail;
}

class FileChannels : public testing::Test {
 protected:
  void SetUp() override {
    init_file_channels();
    ASSERT_TRUE(here.ok());
  }
  void TearDown() override {
    for (int n = 0; n < kFileChannels; ++n) file_channels.Close(n);
  }

  // The lines cmd_file_read_line gives for the file's text, until the end-of-file indicator is
  // set or nothing is left; *eof the end-of-file answer after the last line.
  std::vector<std::string> ReadLines(const std::string& text, bool* eof) {
    write_file("lines.txt", text);
    EXPECT_EQ(cmd_file_open(0, S("lines.txt"), 1), 1.0);
    std::vector<std::string> lines;
    while (cmd_file_end_of_file(0) == 0.0 && lines.size() < text.size()) {
      if (std::ftell(file_channels.slots[0]) == static_cast<long>(text.size())) break;
      RtString line;
      cmd_file_read_line(0, line);
      lines.emplace_back(line.CStr(), static_cast<size_t>(line.Length()));
    }
    *eof = cmd_file_end_of_file(0) != 0.0;
    cmd_file_close(0);
    return lines;
  }

  TempFolder dir;
  CurrentFolder here{dir.path()};
};

TEST_F(FileChannels, ValuesAreWrittenInTheirByteLayouts) {
  struct Case {
    const char* what;
    std::function<void()> write;
    std::string bytes;
  };
  // clang-format off
  const Case cases[] = {
      {"byte -5", [] { cmd_file_write_byte(0, -5); }, std::string(1, '\0')},
      {"byte 300.9", [] { cmd_file_write_byte(0, 300.9); }, "\x2c"},
      {"byte NaN", [] { cmd_file_write_byte(0, kNaN); }, std::string(1, '\0')},
      {"word 70000", [] { cmd_file_write_word(0, 70000); }, "\x70\x11"},
      {"word 65535", [] { cmd_file_write_word(0, 65535); }, "\xff\xff"},
      {"long 4294967296", [] { cmd_file_write_long(0, 4294967296.0); }, "\xff\xff\xff\xff"},
      {"long 70000", [] { cmd_file_write_long(0, 70000); }, std::string("\x70\x11\x01\x00", 4)},
      {"long -1", [] { cmd_file_write_long(0, -1); }, std::string(4, '\0')},
      {"double 1", [] { cmd_file_write_double(0, 1.0); }, std::string("\0\0\xf0\x3f\0\0\0\0", 8)},
      {"double -2.5", [] { cmd_file_write_double(0, -2.5); },
       std::string("\0\0\x04\xc0\0\0\0\0", 8)},
      // 0x3FD5555555555555: the high word first, each word little-endian.
      {"double 1/3", [] { cmd_file_write_double(0, 1.0 / 3.0); },
       "\x55\x55\xd5\x3f\x55\x55\x55\x55"},
      {"string", [] { cmd_file_write_string(0, S("xyz")); }, "xyz"},
      {"empty string", [] { cmd_file_write_string(0, RtString()); }, ""},
      {"line", [] { cmd_file_write_line(0, S("ab")); }, "ab\r\n"},
      {"empty line", [] { cmd_file_write_line(0, RtString()); }, "\r\n"},
      {"number line .25", [] { cmd_file_write_number_line(0, 0.25); }, ".25\r\n"},
      {"number line 3", [] { cmd_file_write_number_line(0, 3.0); }, "3\r\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    ASSERT_EQ(cmd_file_open(0, S("v.bin"), 0), 1.0) << c.what;
    c.write();
    cmd_file_close(0);
    EXPECT_EQ(read_file("v.bin"), c.bytes) << c.what;
  }
}

TEST_F(FileChannels, ValuesReadBackAsWritten) {
  const double doubles[] = {1.0, -2.5, 1.0 / 3.0, 1e300, -0.0, DBL_MIN, DBL_TRUE_MIN};
  ASSERT_EQ(cmd_file_open(3, S("r.bin"), 0), 1.0);
  cmd_file_write_long(3, 3000000000.0);
  for (double d : doubles) cmd_file_write_double(3, d);
  cmd_file_write_word(3, 65535);
  cmd_file_write_byte(3, 200);
  cmd_file_write_string(3, S("abc"));
  cmd_file_write_line(3, S("hello"));
  cmd_file_write_number_line(3, 12.5);
  cmd_file_close(3);

  ASSERT_EQ(cmd_file_open(3, S("r.bin"), 1), 1.0);
  double value = 0;
  cmd_file_read_long(3, value);
  EXPECT_EQ(value, 3000000000.0);
  for (double d : doubles) {
    cmd_file_read_double(3, value);
    EXPECT_EQ(value, d);
    EXPECT_EQ(std::signbit(value), std::signbit(d));
  }
  cmd_file_read_word(3, value);
  EXPECT_EQ(value, 65535.0);
  cmd_file_read_byte(3, value);
  EXPECT_EQ(value, 200.0);
  RtString text;
  cmd_file_read_string(3, text, 3.9);
  EXPECT_STREQ(text.CStr(), "abc");
  cmd_file_read_line(3, text);
  EXPECT_STREQ(text.CStr(), "hello");
  cmd_file_read_line_number(3, value);
  EXPECT_EQ(value, 12.5);
  // The last line ended with CR LF, so no read has met the end yet.
  EXPECT_EQ(cmd_file_end_of_file(3), 0.0);
}

TEST_F(FileChannels, LinesAreReadWholeWithoutTheirLineEnds) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
    bool eof;
  };
  const std::string long_line(2000, 'p');
  // clang-format off
  const Case cases[] = {
      {"a\r\nb", {"a", "b"}, true},
      {"a\r\nb\r\n", {"a", "b"}, false},
      {"a\nb\n", {"a", "b"}, false},
      {"\n\r\nx", {"", "", "x"}, true},
      {long_line + "\r\nq", {long_line, "q"}, true},
      // A CR LF that a 1,024-byte buffer would split.
      {std::string(1022, 'c') + "\r\nnext", {std::string(1022, 'c'), "next"}, true},
      {std::string(1023, 'c') + "\r\nnext", {std::string(1023, 'c'), "next"}, true},
      {std::string("ab\0cd\r\nz", 8), {"ab", "z"}, true},
      {"tail\r", {"tail\r"}, true},
      {std::string(100000, 'n'), {std::string(100000, 'n')}, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    bool eof = false;
    EXPECT_EQ(ReadLines(c.text, &eof), c.lines) << c.text.substr(0, 40);
    EXPECT_EQ(eof, c.eof) << c.text.substr(0, 40);
  }
}

TEST_F(FileChannels, LineAsLongAsALineMayBeIsRead) {
  // kMaxChannelLine NUL bytes, then a CR LF: a line (empty, as its text ends at the first NUL).
  write_hole_then("long.bin", static_cast<off_t>(kMaxChannelLine), "\r\nnext");
  ASSERT_EQ(cmd_file_open(0, S("long.bin"), 1), 1.0);
  RtString line("unchanged");
  cmd_file_read_line(0, line);
  EXPECT_EQ(line.Length(), 0);
  cmd_file_read_line(0, line);
  EXPECT_STREQ(line.CStr(), "next");
}

TEST_F(FileChannels, ChannelNumbersAreTruncated) {
  write_file("in.txt", "seven\r\n");
  EXPECT_EQ(cmd_file_open(7.9, S("in.txt"), 1), 1.0);
  EXPECT_NE(file_channels.slots[7], nullptr);
  RtString line;
  cmd_file_read_line(7, line);
  EXPECT_STREQ(line.CStr(), "seven");
  // NaN passes the range test and selects channel 0; a NaN mode opens for reading.
  EXPECT_EQ(cmd_file_open(kNaN, S("in.txt"), kNaN), 1.0);
  EXPECT_NE(file_channels.slots[0], nullptr);
  EXPECT_EQ(file_channels.writing[0], 0);
}

TEST_F(FileChannels, OpenCloseAndEndOfFile) {
  write_file("Data.BIN", "x");
  EXPECT_EQ(cmd_file_end_of_file(2), 1.0);
  capture_stdout();
  EXPECT_EQ(cmd_file_open(2, S("data.bin"), 1), 1.0);  // found by letter case
  EXPECT_EQ(cmd_file_end_of_file(2), 0.0);
  // A new open closes the old stream even when it fails.
  EXPECT_EQ(cmd_file_open(2, S("missing.bin"), 1), 0.0);
  EXPECT_EQ(file_channels.slots[2], nullptr);
  EXPECT_EQ(cmd_file_end_of_file(2), 1.0);
  EXPECT_EQ(cmd_file_open(2, S("no-folder/out.bin"), 0), 0.0);
  const std::string out = captured_stdout();
  EXPECT_NE(out.find("can't write to file: no-folder/out.bin\n"), std::string::npos) << out;
  cmd_file_close(2);  // closing a closed channel does nothing
  // An open for writing creates the file and empties an existing one.
  write_file("old.bin", "old contents");
  ASSERT_EQ(cmd_file_open(2, S("old.bin"), 0), 1.0);
  cmd_file_close(2);
  EXPECT_EQ(read_file("old.bin"), "");
}

TEST_F(FileChannels, ReadStringEndsAtTheFirstZeroByte) {
  write_file("s.bin", std::string("xy\0zw!", 6));
  ASSERT_EQ(cmd_file_open(1, S("s.bin"), 1), 1.0);
  RtString text("before");
  cmd_file_read_string(1, text, 5);
  EXPECT_STREQ(text.CStr(), "xy");
  EXPECT_EQ(text.Length(), 2);
  double value = 0;
  cmd_file_read_byte(1, value);
  EXPECT_EQ(value, '!');
  // A count of 0 or less empties the variable before the channel is looked at.
  for (double count : {0.0, -3.0, kNaN}) {
    RtString other("x");
    cmd_file_read_string(99, other, count);
    EXPECT_EQ(other.Length(), 0);
  }
}

TEST_F(FileChannels, BadChannelNumbersEndTheProgramWithError7) {
  write_file("in.txt", "line\r\n");
  const std::vector<std::function<void(double)>> commands = {
      [](double c) { cmd_file_open(c, S("in.txt"), 1); },
      [](double c) { cmd_file_close(c); },
      [](double c) { cmd_file_end_of_file(c); },
      [](double c) {
        RtString s;
        cmd_file_read_line(c, s);
      },
      [](double c) {
        double v;
        cmd_file_read_line_number(c, v);
      },
      [](double c) {
        double v;
        cmd_file_read_byte(c, v);
      },
      [](double c) {
        double v;
        cmd_file_read_word(c, v);
      },
      [](double c) {
        double v;
        cmd_file_read_long(c, v);
      },
      [](double c) {
        double v;
        cmd_file_read_double(c, v);
      },
      [](double c) {
        RtString s;
        cmd_file_read_string(c, s, 1);
      },
      [](double c) { cmd_file_write_byte(c, 1); },
      [](double c) { cmd_file_write_word(c, 1); },
      [](double c) { cmd_file_write_long(c, 1); },
      [](double c) { cmd_file_write_double(c, 1); },
      [](double c) { cmd_file_write_string(c, S("x")); },
      [](double c) { cmd_file_write_line(c, S("x")); },
      [](double c) { cmd_file_write_number_line(c, 1.0); },
  };
  for (double channel : {8.0, -1.0, -0.5, 1e300}) {
    for (size_t i = 0; i < commands.size(); ++i) {
      EXPECT_EXIT(commands[i](channel), testing::ExitedWithCode(kError7), "error 7")
          << "command " << i << " channel " << channel;
    }
  }
}

TEST_F(FileChannels, FailedReadsAndWritesEndTheProgramWithError3) {
  struct Case {
    const char* what;
    std::string file;  // opened for reading on channel 0; empty: channel left closed
    std::function<void()> run;
  };
  const std::string huge(100000, 'h');
  // clang-format off
  const Case cases[] = {
      {"byte on a closed channel", "", [] { double v; cmd_file_read_byte(0, v); }},
      {"line on a closed channel", "", [] { RtString s; cmd_file_read_line(0, s); }},
      {"write on a closed channel", "", [] { cmd_file_write_byte(0, 1); }},
      {"empty string on a closed channel", "", [] { cmd_file_write_string(0, RtString()); }},
      {"byte past the end", "-",
       [] { double v; cmd_file_read_byte(0, v); cmd_file_read_byte(0, v); }},
      {"truncated word", "\x01", [] { double v; cmd_file_read_word(0, v); }},
      {"truncated long", "abc", [] { double v; cmd_file_read_long(0, v); }},
      {"truncated double", "1234567", [] { double v; cmd_file_read_double(0, v); }},
      {"line past the end", "a\r\n",
       [] { RtString s; cmd_file_read_line(0, s); cmd_file_read_line(0, s); }},
      {"string past the end", "abc", [] { RtString s; cmd_file_read_string(0, s, 5); }},
      {"string of no bytes", "abc", [] { RtString s; cmd_file_read_string(0, s, 0.5); }},
      {"string too long to hold", "abc", [] { RtString s; cmd_file_read_string(0, s, 1e12); }},
      {"line longer than a line may be", "",
       [] {
         write_hole_then("long.bin", static_cast<off_t>(kMaxChannelLine) + 1, "\r\n");
         cmd_file_open(0, S("long.bin"), 1);
         RtString s;
         cmd_file_read_line(0, s);
       }},
      {"write on a channel opened for reading", "abc", [] { cmd_file_write_byte(0, 1); }},
      // /dev/full takes every open and fails every write that reaches it.
      {"write that fails", "",
       [&huge] { cmd_file_open(0, S("/dev/full"), 0); cmd_file_write_string(0, S(huge)); }},
      {"close whose flush fails", "",
       [] { cmd_file_open(0, S("/dev/full"), 0); cmd_file_write_byte(0, 1); cmd_file_close(0); }},
      {"reopen whose close fails", "",
       [] {
         cmd_file_open(0, S("/dev/full"), 0);
         cmd_file_write_byte(0, 1);
         cmd_file_open(0, S("x"), 1);
       }},
  };
  // clang-format on
  for (const Case& c : cases) {
    if (!c.file.empty()) write_file("f.bin", c.file);
    EXPECT_EXIT(
        {
          if (!c.file.empty() && cmd_file_open(0, S("f.bin"), 1) != 1.0) std::_Exit(1);
          c.run();
          std::_Exit(0);
        },
        testing::ExitedWithCode(kError3), "error 3")
        << c.what;
  }
}

TEST_F(FileChannels, ExitClosesTheChannelsFromSevenDownToZero) {
  // Two channels write the same file from its start: the one closed last wins its bytes.
  EXPECT_EXIT(
      {
        cmd_file_open(0, S("same.bin"), 0);
        cmd_file_write_string(0, S("00"));
        cmd_file_open(7, S("same.bin"), 0);
        cmd_file_write_string(7, S("7777"));
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(read_file("same.bin"), "0077");
}

TEST_F(FileChannels, FlushAllWritesTheBufferedBytesOfOpenChannels) {
  ASSERT_EQ(cmd_file_open(4, S("f.bin"), 0), 1.0);
  cmd_file_write_line(4, S("kept"));
  EXPECT_EQ(read_file("f.bin"), "");
  flush_file_channels();
  EXPECT_EQ(read_file("f.bin"), "kept\r\n");
}

}  // namespace
