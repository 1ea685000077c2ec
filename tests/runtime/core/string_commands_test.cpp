// String commands: length, substring, case, character codes, replace-all, printing, changing
// the directory, the last sender id and the character-data routines.
#include "runtime/core/string_commands.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/support/captured_output.h"
#include "tests/support/test_folder.h"

namespace {

std::string text(const RtString& s) { return std::string(s.CStr(), s.Length()); }

const double kInf = std::numeric_limits<double>::infinity();

TEST(StringCommands, Length) {
  EXPECT_EQ(cmd_string_length(RtString()), 0.0);
  EXPECT_EQ(cmd_string_length(RtString("HELLO")), 5.0);
  EXPECT_EQ(cmd_string_length(RtString(std::string(1500, 'x').c_str())), 1500.0);
}

TEST(StringCommands, MidString) {
  struct Case {
    double start, count;
    const char* want;
  };
  // clang-format off
  const Case cases[] = {
      {1, 3, "ELL"},   {3, 10, "LO"},    {5, 1, ""},   {-1, 3, ""},   {0, 0, ""},
      {0, 5, "HELLO"}, {0, 6, "HELLO"},  {4, 1, "O"},  {1.9, 2.9, "EL"}, {6, 1, ""},
      {0, -2, ""},     {0, kInf, "HELLO"}, {std::nan(""), 2, ""}, {1, std::nan(""), ""},
      {2, 1e12, "LLO"}, {-1e12, 1e12, ""}, {4.5, 1, "O"},
  };
  // clang-format on
  const RtString hello("HELLO");
  // start is 0-based, and fractional start and count are cut to whole numbers (1.9, 2.9 gives EL);
  // a negative or NaN argument gives empty text, while a count past the end, even infinite, stops
  // at the last character.
  for (const Case& c : cases) {
    EXPECT_EQ(text(cmd_mid_string(hello, c.start, c.count)), c.want) << c.start << ", " << c.count;
  }
  EXPECT_EQ(cmd_mid_string(RtString(), 0, 1).Length(), 0);
  EXPECT_EQ(text(hello), "HELLO");
}

TEST(StringCommands, CaseConversion) {
  EXPECT_EQ(text(cmd_lower_case(RtString("MiXeD 123"))), "mixed 123");
  EXPECT_EQ(text(cmd_upper_case(RtString("MiXeD 123"))), "MIXED 123");
  // Bytes above 127 and the neighbours of the letter ranges stay.
  const char* odd = "@[`{\xC4\xE4\xFF";
  // '@' and '[' border A and Z, '`' and '{' border a and z, so only the two ASCII letter ranges
  // change.
  EXPECT_EQ(text(cmd_lower_case(RtString(odd))), odd);
  EXPECT_EQ(text(cmd_upper_case(RtString(odd))), odd);
  EXPECT_EQ(cmd_lower_case(RtString()).Length(), 0);
  RtString source("AbC");
  // Conversion returns a new string and leaves its argument as it was.
  RtString lower = cmd_lower_case(source);
  EXPECT_EQ(text(source), "AbC");
  EXPECT_EQ(text(lower), "abc");
}

TEST(StringCommands, CharCodes) {
  EXPECT_EQ(cmd_char_code(RtString()), 0.0);
  EXPECT_EQ(cmd_char_code(RtString("A")), 65.0);
  EXPECT_EQ(cmd_char_code(RtString("\xC8xyz")), 200.0);

  struct Case {
    double code;
    const char* want;
  };
  const Case cases[] = {{65, "A"},     {321, "A"},         {0, ""},
                        {256, ""},     {-5, ""},           {65.9, "A"},
                        {200, "\xC8"}, {std::nan(""), ""}, {kInf, "\xFF"}};
  // 65.9 gives A, so the fraction is dropped; 321 gives A as 321 - 256 = 65, while 0 and 256 give
  // empty text and infinity gives 0xFF.
  for (const Case& c : cases) EXPECT_EQ(text(cmd_char_from_code(c.code)), c.want) << c.code;
}

TEST(StringCommands, ReplaceAll) {
  struct Case {
    const char* text;
    const char* find;
    const char* replace;
    const char* want;
  };
  // clang-format off
  const Case cases[] = {
      {"aXbXc", "X", "--", "a--b--c"}, {"aaa", "a", "aa", "aaaaaa"}, {"abab", "ab", "x", "xx"},
      {"abcabc", "bc", "b", "abab"},   {"ab", "", "x", "ab"},        {"abc", "abc", "", ""},
      {"abc", "b", "B", "aBc"},        {"", "a", "b", ""},           {"abc", "abcd", "x", "abc"},
      {"aAa", "a", "b", "bAb"},        {"xyxy", "xy", "yx", "yxyx"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Matches are replaced left to right without rescanning inserted text: aaa with a to aa gives
    // six a's, and xyxy becomes yxyx though that holds xy again; an empty search text changes
    // nothing, and matching is case-sensitive.
    RtString t(c.text);
    RtString result = cmd_replace_all(t, RtString(c.find), RtString(c.replace));
    EXPECT_EQ(text(result), c.want) << c.text << " / " << c.find << " / " << c.replace;
    // The argument changes the same way, and the result is a separate copy.
    EXPECT_EQ(text(t), c.want);
    EXPECT_NE(result.Data(), t.Data());
  }
}

TEST(StringCommands, ReplaceAllGrowsAndAliases) {
  std::string long_text(600, '.');
  RtString t(long_text.c_str());
  // 600 dots become 1200 characters, 1201 bytes with the terminator, so the argument itself grows
  // past 1024.
  RtString result = cmd_replace_all(t, RtString("."), RtString("ab"));
  std::string want;
  for (int i = 0; i < 600; ++i) want += "ab";
  EXPECT_EQ(text(result), want);
  EXPECT_GT(t.Capacity(), 1200u);

  // The text as its own search or replacement.
  RtString same("abc");
  // With the text also as the search, the whole text is replaced once; as the replacement, its
  // value before the call is inserted: ab with b to ab gives aab.
  EXPECT_EQ(text(cmd_replace_all(same, same, RtString("x"))), "x");
  RtString twice("ab");
  EXPECT_EQ(text(cmd_replace_all(twice, RtString("b"), twice)), "aab");
}

TEST(StringCommands, PrintStdout) {
  capture_stdout();
  cmd_print_stdout(RtString("line without end"));
  cmd_print_stdout(RtString());
  cmd_print_stdout(RtString("|%d"));
  // No newline is added, an empty string prints nothing, and %d appears literally rather than as a
  // format.
  EXPECT_EQ(captured_stdout(), "line without end|%d");
}

TEST(StringCommands, ChangeDirectory) {
  char before[PATH_MAX];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  const std::string folder = make_test_folder("string-commands");
  ASSERT_FALSE(folder.empty());
  char resolved[PATH_MAX];
  ASSERT_NE(realpath(folder.c_str(), resolved), nullptr);

  // A folder that does not exist gives 0 and leaves the working directory unchanged; an empty path
  // also gives 0.
  EXPECT_EQ(cmd_change_directory(RtString((folder + "/missing").c_str())), 0.0);
  char now[PATH_MAX];
  ASSERT_NE(getcwd(now, sizeof now), nullptr);
  EXPECT_STREQ(now, before);
  EXPECT_EQ(cmd_change_directory(RtString()), 0.0);

  // Success gives 1; getcwd reports the resolved path, so it is compared with realpath of the
  // folder rather than the name as built.
  EXPECT_EQ(cmd_change_directory(RtString(folder.c_str())), 1.0);
  ASSERT_NE(getcwd(now, sizeof now), nullptr);
  EXPECT_STREQ(now, resolved);

  // The working directory is restored before the folder is removed, so later tests run where they
  // started.
  ASSERT_EQ(chdir(before), 0);
  remove_test_folder(folder);
}

TEST(StringCommands, LastSenderId) {
  EXPECT_EQ(text(cmd_net_last_sender_id()), "0");
  // The global is shown as signed decimal and set back to 0 at the end, its value when the test
  // began.
  net_last_sender_id = 101;
  EXPECT_EQ(text(cmd_net_last_sender_id()), "101");
  net_last_sender_id = -1;
  EXPECT_EQ(text(cmd_net_last_sender_id()), "-1");
  net_last_sender_id = 0;
}

TEST(CharData, HexDigits) {
  const unsigned char bytes[] = {0x1F, 0xA0, 0x00, 0xFF, 0x09};
  // Each byte gives two uppercase hexadecimal digits, zero bytes included; a count of 0 or below
  // gives empty text.
  EXPECT_EQ(text(hex_digits(bytes, 2)), "1FA0");
  EXPECT_EQ(text(hex_digits(bytes, 5)), "1FA000FF09");
  EXPECT_EQ(hex_digits(bytes, 0).Length(), 0);
  EXPECT_EQ(hex_digits(bytes, -4).Length(), 0);
  // 256 bytes give 512 digits: the buffer grows past its first step.
  unsigned char all[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
  RtString h = hex_digits(all, 256);
  ASSERT_EQ(h.Length(), 512);
  EXPECT_EQ(text(h).substr(0, 6), "000102");
  EXPECT_EQ(text(h).substr(506), "FDFEFF");
}

TEST(CharData, SlashesToForward) {
  RtString s("a\\b\\\\c/d");
  slashes_to_forward(s);
  // Each backslash becomes a slash, so the doubled one becomes //; the default empty string stays
  // as it was.
  EXPECT_EQ(text(s), "a/b//c/d");
  RtString e;
  slashes_to_forward(e);
  EXPECT_EQ(e.Length(), 0);
  EXPECT_EQ(e.Data()[0], 0);
}

TEST(CharData, FindInSet) {
  const char* t = "1125";
  // Both return a pointer into the text, or nullptr when no character qualifies; with an empty set
  // every character is outside it and none inside, so the results are t and nullptr.
  EXPECT_EQ(find_first_not_in_set(t, "12"), t + 3);
  EXPECT_EQ(find_first_not_in_set(t, "125"), nullptr);
  EXPECT_EQ(find_first_not_in_set("", "1"), nullptr);
  EXPECT_EQ(find_first_not_in_set(t, ""), t);
  EXPECT_EQ(find_first_in_set(t, "52"), t + 2);
  EXPECT_EQ(find_first_in_set(t, "9"), nullptr);
  EXPECT_EQ(find_first_in_set(t, ""), nullptr);
  EXPECT_EQ(find_first_in_set("", "1"), nullptr);
  const char* high = "ab\xC8";
  EXPECT_EQ(find_first_in_set(high, "\xC8"), high + 2);
}

}  // namespace
