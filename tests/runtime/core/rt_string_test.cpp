// RtString: ownership, the growth rule, copies, appends, trimming and accessors.
#include "runtime/core/rt_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace {

// The invariants every live string keeps.
void expect_sound(const RtString& s) {
  // A capacity of 0 marks the shared empty buffer, which holds only its terminator; any owned
  // buffer must fit the text plus that terminator, hence the strict greater-than.
  ASSERT_NE(s.Data(), nullptr);
  EXPECT_EQ(s.Data()[s.Length()], 0);
  if (s.Capacity() != 0) {
    EXPECT_GT(s.Capacity(), static_cast<uint32_t>(s.Length()));
  }
}

std::string text(const RtString& s) { return std::string(s.CStr(), s.Length()); }

TEST(RtString, DefaultIsEmptyAndOwnsNothing) {
  RtString a;
  RtString b;
  EXPECT_STREQ(a.CStr(), "");
  EXPECT_EQ(a.Length(), 0);
  EXPECT_EQ(a.Capacity(), 0u);
  // Both point at the one shared empty buffer.
  EXPECT_EQ(a.Data(), b.Data());
  EXPECT_EQ(a.Data()[0], 0);
  // Reserve(0) on the shared buffer still allocates one 512-byte step (0 / 512 + 1 = 1), while b
  // stays on the shared buffer.
  a.Reserve(0);
  EXPECT_EQ(a.Capacity(), 512u);
  EXPECT_NE(a.Data(), b.Data());
  EXPECT_STREQ(a.CStr(), "");
  expect_sound(a);
}

TEST(RtString, GrowthRule) {
  struct Case {
    uint32_t n;
    uint32_t capacity;
  };
  // Capacity is the smallest multiple of 512 strictly above n, (n / 512 + 1) * 512: 511 characters
  // and their terminator fill 512 bytes exactly, so 512 needs 1024.
  const Case cases[] = {{0, 512}, {1, 512}, {511, 512}, {512, 1024}, {1023, 1024}, {1024, 1536}};
  for (const Case& c : cases) {
    RtString s;
    s.Reserve(c.n);
    EXPECT_EQ(s.Capacity(), c.capacity) << c.n;
  }
}

TEST(RtString, ReserveKeepsTextAndNeverShrinks) {
  RtString s("hello");
  EXPECT_EQ(s.Capacity(), 512u);
  const char* before = s.Data();
  // 511 characters plus the terminator fit the current 512 bytes, so no new buffer is made and the
  // pointer stays the same.
  s.Reserve(511);
  EXPECT_EQ(s.Data(), before);
  EXPECT_EQ(s.Capacity(), 512u);
  s.Reserve(512);
  EXPECT_EQ(s.Capacity(), 1024u);
  EXPECT_EQ(text(s), "hello");
  s.Reserve(3);
  EXPECT_EQ(s.Capacity(), 1024u);
  expect_sound(s);
}

TEST(RtString, ReserveBeyondRangeLeavesStringAlone) {
  RtString s("abc");
  // Both 0xFFFFFFFF and 0xFFFFFE00 divide by 512 to 8388607, so (n / 512 + 1) * 512 comes to 2^32,
  // one past the uint32_t range; each call leaves capacity and text as they were, and a later 600
  // still grows normally to 1024.
  EXPECT_FALSE(s.TryReserve(0xFFFFFFFFu));
  s.Reserve(0xFFFFFE00u);
  EXPECT_EQ(s.Capacity(), 512u);
  EXPECT_EQ(text(s), "abc");
  EXPECT_TRUE(s.TryReserve(600));
  EXPECT_EQ(s.Capacity(), 1024u);
}

TEST(RtString, ConstructionCopiesAndAllocates) {
  // A C-string constructor allocates by the growth rule even for empty text, unlike the default
  // constructor.
  RtString empty_text("");
  EXPECT_EQ(empty_text.Capacity(), 512u);
  EXPECT_EQ(empty_text.Length(), 0);

  RtString a = RtString::FromCString("abc");
  RtString b = RtString::FromString(a);
  EXPECT_NE(a.Data(), b.Data());
  b.SetCharAt(0, 'x');
  EXPECT_EQ(text(a), "abc");
  EXPECT_EQ(text(b), "xbc");

  RtString c(a);
  EXPECT_NE(c.Data(), a.Data());
  EXPECT_EQ(text(c), "abc");

  // Even a copy of an empty string owns a buffer (it reserves the source length).
  RtString d = RtString::FromString(RtString());
  EXPECT_EQ(d.Capacity(), 512u);
  expect_sound(d);
}

TEST(RtString, MoveLeavesSourceEmpty) {
  RtString a("moved");
  const char* data = a.Data();
  // The move hands over the buffer pointer itself and puts the source back on the shared empty
  // buffer, which expect_sound accepts through its zero capacity.
  RtString b(std::move(a));
  EXPECT_EQ(b.Data(), data);
  EXPECT_EQ(a.Length(), 0);
  EXPECT_EQ(a.Capacity(), 0u);
  expect_sound(a);
  RtString c("other");
  c = std::move(b);
  EXPECT_EQ(text(c), "moved");
  EXPECT_EQ(b.Capacity(), 0u);
  expect_sound(b);
}

TEST(RtString, AssignForms) {
  RtString s("a long enough text");
  s.Assign(RtString("xy"));
  EXPECT_EQ(text(s), "xy");
  s.AssignCString("");
  EXPECT_EQ(s.Length(), 0);
  EXPECT_STREQ(s.CStr(), "");
  RtString big(std::string(700, 'q').c_str());
  // Copying 700 characters needs 701 bytes: 700 / 512 = 1, so capacity is (1 + 1) * 512 = 1024.
  s = big;
  EXPECT_EQ(s.Capacity(), 1024u);
  EXPECT_EQ(text(s), std::string(700, 'q'));
  expect_sound(s);
}

TEST(RtString, AssignCStringExactSizesTheBuffer) {
  RtString s("something");
  // The exact form sizes the buffer to length plus terminator, 4 + 1 = 5, outside the 512-byte
  // steps.
  s.AssignCStringExact("abcd");
  EXPECT_EQ(s.Capacity(), 5u);
  EXPECT_EQ(text(s), "abcd");
  // The next growth follows the usual rule again.
  s.AppendCString("e");
  // One more character needs 6 bytes, more than 5, so growth follows the rule again: 5 / 512 = 0
  // gives 512.
  EXPECT_EQ(s.Capacity(), 512u);
  EXPECT_EQ(text(s), "abcde");
  s.AssignCStringExact("");
  EXPECT_EQ(s.Capacity(), 1u);
  expect_sound(s);
  // Its own text, from inside the buffer that is replaced.
  s.AssignCStringExact("hello");
  s.AssignCStringExact(s.CStr() + 1);
  EXPECT_EQ(text(s), "ello");
}

TEST(RtString, SelfAssignmentKeepsText) {
  RtString s("same");
  s = *&s;
  EXPECT_EQ(text(s), "same");
  s.AssignCString(s.CStr());
  EXPECT_EQ(text(s), "same");
  // The source starts two bytes into the same buffer, so the copy overlaps its destination: "me"
  // moves from offset 2 to offset 0.
  s.AssignCString(s.CStr() + 2);
  EXPECT_EQ(text(s), "me");
  RtString e;
  e.Assign(e);
  EXPECT_EQ(e.Length(), 0);
  expect_sound(e);
}

TEST(RtString, SelfAppendWithAndWithoutGrowth) {
  RtString s("abc");
  s.Append(s);
  EXPECT_EQ(text(s), "abcabc");
  EXPECT_EQ(s.Capacity(), 512u);

  // 400 + 400 characters pass the 512-byte buffer: the source is the buffer being replaced.
  std::string half(400, 'z');
  // A distinct first character makes a copy that starts at the wrong place show up in the result.
  half[0] = 'A';
  RtString g(half.c_str());
  g.Append(g);
  EXPECT_EQ(g.Capacity(), 1024u);
  EXPECT_EQ(text(g), half + half);
  expect_sound(g);

  RtString c(half.c_str());
  c.AppendCString(c.CStr());
  EXPECT_EQ(text(c), half + half);
  // c.CStr() + 790 points at the last 10 of the 800 characters, all 'z' because only index 0 was
  // changed; 810 characters still fit 1024 bytes.
  c.AppendCString(c.CStr() + 790);
  EXPECT_EQ(text(c), half + half + std::string(10, 'z'));
  expect_sound(c);
}

TEST(RtString, AppendForms) {
  RtString s;
  s.Append(RtString());
  EXPECT_EQ(s.Length(), 0);
  expect_sound(s);
  s.AppendCString("ab").Append(RtString("cd")).AppendCString("");
  EXPECT_EQ(text(s), "abcd");
  std::string expected = "abcd";
  for (int i = 0; i < 300; ++i) {
    s.AppendCString("xy");
    expected += "xy";
  }
  EXPECT_EQ(text(s), expected);
  // 4 + 300 * 2 = 604 characters: 604 / 512 = 1, so capacity is 1024.
  EXPECT_EQ(s.Capacity(), 1024u);
  expect_sound(s);
}

TEST(RtString, AppendsKeepTheGrowthRuleAtEveryLength) {
  const char* const words[] = {"a", "launcher", "of", "the", "handheld", "starts", "xyz"};
  RtString s;
  std::string expected;
  // No word is longer than 8 characters, so when an append crosses a multiple of 512 the new
  // length is less than 8 past it; the full-text check at length % 512 < 8 therefore runs after
  // every growth.
  for (int i = 0; i < 2000; ++i) {
    s.AppendCString(words[i % 7]);
    expected += words[i % 7];
    const uint32_t length = static_cast<uint32_t>(expected.size());
    ASSERT_EQ(s.Capacity(), (length / 512 + 1) * 512) << i;
    if (length % 512 < 8) {
      ASSERT_EQ(text(s), expected) << i;
    }
  }
  EXPECT_EQ(text(s), expected);
  expect_sound(s);

  // Text written through Buffer and not yet counted survives a growth of the buffer.
  RtString b;
  std::strcpy(b.Buffer(0), "kept");
  b.Reserve(3000);
  // 3000 / 512 = 5 gives 6 * 512 = 3072; the growth must copy the bytes beyond the counted length
  // of 0, or Recount would find no text.
  EXPECT_EQ(b.Capacity(), 3072u);
  b.Recount();
  EXPECT_EQ(text(b), "kept");

  // Text from behind the terminator of the same buffer may overlap the place it goes to.
  RtString t("abcdefgh");
  // Truncate puts the terminator at index 2 and leaves "defgh" from index 3; appending it at index
  // 2 moves it one byte down over itself.
  t.Truncate(2);
  t.AppendCString(t.Data() + 3);
  EXPECT_EQ(text(t), "abdefgh");
  expect_sound(t);
}

TEST(RtString, BufferAndRecount) {
  RtString s;
  char* b = s.Buffer(10);
  ASSERT_NE(b, nullptr);
  std::strcpy(b, "direct");
  // Not visible before Recount.
  EXPECT_STREQ(s.CStr(), "");
  s.Recount();
  EXPECT_EQ(text(s), "direct");

  // A buffer filled to its last byte gets its terminator in that byte.
  char* full = s.Buffer(0);
  // With all 512 bytes set to 'k', the last byte is index 511, hence a length of 511.
  std::memset(full, 'k', s.Capacity());
  s.Recount();
  EXPECT_EQ(s.Length(), 511);
  expect_sound(s);

  RtString e;
  e.Recount();
  EXPECT_EQ(e.Length(), 0);
}

TEST(RtString, Truncate) {
  RtString s("abcdef");
  s.Truncate(3);
  EXPECT_EQ(text(s), "abc");
  s.Truncate(0);
  EXPECT_EQ(s.Length(), 0);
  EXPECT_STREQ(s.CStr(), "");
  // Outside the buffer, and on the shared empty buffer: ignored.
  RtString t("xyz");
  // 512 equals the capacity, one past the last byte, so the call does nothing.
  t.Truncate(512);
  EXPECT_EQ(text(t), "xyz");
  RtString e;
  e.Truncate(0);
  EXPECT_EQ(e.Capacity(), 0u);
  EXPECT_EQ(e.Data()[0], 0);
}

TEST(RtString, TrimTrailingControl) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"abc\r\n", "abc"}, {"\r\n\t\x01", ""}, {"abc\xC8", "abc\xC8"}, {"a\nb\n", "a\nb"}, {"", ""},
  };
  for (const Case& c : cases) {
    RtString s(c.in);
    s.TrimTrailingControl();
    EXPECT_EQ(text(s), c.out) << c.in;
    expect_sound(s);
  }
  RtString e;
  e.TrimTrailingControl();
  EXPECT_EQ(e.Length(), 0);
}

TEST(RtString, EqualsAndCompare) {
  // Equals and EqualsCString return 1.0 or 0.0, not a bool; a default string equals both another
  // default string and an allocated empty one.
  EXPECT_EQ(RtString("ab").Equals(RtString("abc")), 0.0);
  EXPECT_EQ(RtString("abc").Equals(RtString("abc")), 1.0);
  EXPECT_EQ(RtString().Equals(RtString()), 1.0);
  EXPECT_EQ(RtString().Equals(RtString("")), 1.0);
  EXPECT_EQ(RtString("abd").Equals(RtString("abc")), 0.0);
  EXPECT_EQ(RtString("abc").EqualsCString("abc"), 1.0);
  EXPECT_EQ(RtString().EqualsCString(""), 1.0);
  EXPECT_EQ(RtString("abc").EqualsCString("ab"), 0.0);
  EXPECT_LT(RtString("abc").CompareCString("abd"), 0);
  EXPECT_GT(RtString("abc").CompareCString("ab"), 0);
  EXPECT_EQ(RtString().CompareCString(""), 0);
  // Bytes compare unsigned: 200 sorts after 'a'.
  EXPECT_GT(RtString("\xC8").CompareCString("a"), 0);
  // Text written through Buffer but not yet counted is not compared.
  RtString pending;
  std::strcpy(pending.Buffer(4), "zz");
  EXPECT_EQ(pending.Equals(RtString()), 1.0);
}

TEST(RtString, ToNumber) {
  struct Case {
    const char* in;
    double out;
  };
  const Case cases[] = {{"12", 12},    {"  12abc", 12}, {"abc", 0},  {"", 0},
                        {"-.5", -0.5}, {"1e3", 1000},   {"0x10", 16}};
  // Each case matches what strtod gives for the same text: leading blanks skipped, trailing text
  // ignored, no digits read as 0, and hexadecimal accepted.
  for (const Case& c : cases) EXPECT_EQ(RtString(c.in).ToNumber(), c.out) << c.in;
  EXPECT_EQ(RtString().ToNumber(), 0.0);
}

TEST(RtString, CharAccess) {
  RtString s("a\xC8z");
  EXPECT_EQ(s.CharAt(0), 'a');
  // CharAt returns the byte as unsigned, so 0xC8 reads as 200; the terminator's index and anything
  // past it read as 0.
  EXPECT_EQ(s.CharAt(1), 200);
  EXPECT_EQ(s.CharAt(3), 0);
  EXPECT_EQ(s.CharAt(100000), 0);
  EXPECT_EQ(RtString().CharAt(0), 0);
  EXPECT_EQ(RtString().CharAt(7), 0);

  s.SetCharAt(2, 'y').SetCharAt(0, 'b');
  EXPECT_EQ(text(s), "b\xC8y");
  // Outside the text: ignored, the terminator stays.
  s.SetCharAt(3, 'q');
  s.SetCharAt(4000, 'q');
  EXPECT_EQ(text(s), "b\xC8y");
  expect_sound(s);
  // A stored 0 does not shorten the length.
  s.SetCharAt(1, 0);
  EXPECT_EQ(s.Length(), 3);
  // Never into the shared empty buffer.
  RtString e;
  e.SetCharAt(0, 'x');
  EXPECT_EQ(e.Data()[0], 0);
  EXPECT_EQ(RtString().Data()[0], 0);
}

}  // namespace
