// String operators: concatenation in every operand combination, appending numbers, text and
// text-with-number comparisons, compare_string_number and substring search.
#include "runtime/core/string_operators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

std::string text(const RtString& s) { return std::string(s.CStr(), s.Length()); }

void expect_text(const RtString& s, const std::string& expected) {
  // Besides the text, checks the terminator and that capacity exceeds the length, so no result may
  // sit on a zero-capacity buffer.
  EXPECT_EQ(text(s), expected);
  EXPECT_EQ(s.Data()[s.Length()], 0);
  EXPECT_GT(s.Capacity(), static_cast<uint32_t>(s.Length()));
}

TEST(StringConcat, EveryCombination) {
  const RtString x("x");
  const RtString empty;
  expect_text(concat_string_string(x, RtString("yz")), "xyz");
  expect_text(concat_string_string(empty, empty), "");
  expect_text(concat_string_string(x, x), "xx");
  expect_text(concat_string_cstring(x, "abc"), "xabc");
  expect_text(concat_string_cstring(empty, ""), "");
  expect_text(concat_string_int(x, -3), "x-3");
  // Numbers keep up to 10 significant digits and drop the 0 before the point: 0.1f widens to
  // 0.100000001490..., giving .1000000015, while 1.0 and -0.0 print as 1 and 0.
  expect_text(concat_string_float(x, 0.1f), "x.1000000015");
  expect_text(concat_string_double(x, 0.5), "x.5");
  expect_text(concat_string_double(x, 1.0), "x1");
  expect_text(concat_string_double(x, -0.0), "x0");
  expect_text(concat_cstring_string("ab", x), "abx");
  expect_text(concat_cstring_string("", empty), "");
  expect_text(concat_cstring_cstring("ab", "cd"), "abcd");
  expect_text(concat_cstring_int("n", 2147483647), "n2147483647");
  expect_text(concat_cstring_float("f", 2.5f), "f2.5");
  // 1e10 is printed in exponent form with 10 significant digits.
  expect_text(concat_cstring_double("d", 1e10), "d1.000000000e+10");
  expect_text(concat_int_string(5, x), "5x");
  expect_text(concat_int_cstring(-12, "x"), "-12x");
  expect_text(concat_float_string(0.25f, x), ".25x");
  expect_text(concat_float_cstring(100.0f, ""), "100");
  expect_text(concat_double_string(1.0 / 3.0, x), ".3333333333x");
  expect_text(concat_double_cstring(-0.25, "x"), "-.25x");
}

TEST(StringConcat, OperandsAreUnchangedAndLongTextsGrow) {
  RtString left(std::string(500, 'a').c_str());
  RtString right(std::string(30, 'b').c_str());
  // 500 + 30 = 530 characters: 530 / 512 = 1, so the result has 1024 bytes while both operands
  // keep their text.
  RtString joined = concat_string_string(left, right);
  expect_text(joined, std::string(500, 'a') + std::string(30, 'b'));
  EXPECT_EQ(joined.Capacity(), 1024u);
  expect_text(left, std::string(500, 'a'));
  expect_text(right, std::string(30, 'b'));
  // The left operand's own text as the right operand.
  RtString self = concat_string_cstring(left, left.CStr());
  expect_text(self, std::string(1000, 'a'));
}

TEST(StringAppend, NumbersInPlace) {
  RtString s("a");
  const char* data = s.Data();
  // append_int returns the same string and writes in place; a-3 fits the 512-byte buffer, so the
  // pointer is unchanged.
  RtString& same = append_int(s, -3);
  EXPECT_EQ(&same, &s);
  EXPECT_EQ(s.Data(), data);
  expect_text(s, "a-3");
  append_double(s, 0.5);
  append_float(s, 0.1f);
  expect_text(s, "a-3.5.1000000015");
  RtString e;
  // 12345678901 rounds to 10 significant digits, 1.234567890, in exponent form.
  append_double(e, 12345678901.0);
  expect_text(e, "1.234567890e+10");
  // Many appends reallocate only at 512-byte steps and keep every character.
  RtString grow;
  std::string expected;
  // The numbers 0 to 399 have 10 * 1 + 90 * 2 + 300 * 3 = 1090 digits, so by the growth rule the
  // final capacity is 3 * 512 = 1536.
  for (int i = 0; i < 400; ++i) {
    append_int(grow, i);
    expected += std::to_string(i);
  }
  expect_text(grow, expected);
  EXPECT_EQ(grow.Capacity() % 512, 0u);
}

// Expected results of the six operators, in the order = ≠ < > ≤ ≥.
struct Six {
  double eq, ne, lt, gt, le, ge;
};

template <typename L, typename R>
void expect_text_ops(const L& l, const R& r, const Six& want, const char* what) {
  using namespace string_compare_ops;
  // Each operator returns 1.0 or 0.0, compared exactly with the expected field.
  EXPECT_EQ(equal(l, r), want.eq) << what;
  EXPECT_EQ(unequal(l, r), want.ne) << what;
  EXPECT_EQ(less(l, r), want.lt) << what;
  EXPECT_EQ(greater(l, r), want.gt) << what;
  EXPECT_EQ(less_equal(l, r), want.le) << what;
  EXPECT_EQ(greater_equal(l, r), want.ge) << what;
}

TEST(StringCompare, TextOrderInAllFourPairs) {
  struct Case {
    const char* left;
    const char* right;
    Six want;
  };
  // Each Six lists =, ≠, <, >, ≤, ≥; text order is bytewise, so 10 sorts before 9 and B (66)
  // before a (97).
  const Six kLess = {0, 1, 1, 0, 1, 0};
  const Six kGreater = {0, 1, 0, 1, 0, 1};
  const Six kEqual = {1, 0, 0, 0, 1, 1};
  // clang-format off
  const Case cases[] = {
      {"abc", "abd", kLess},   {"abc", "ab", kGreater}, {"", "a", kLess},
      {"", "", kEqual},        {"abc", "abc", kEqual},  {"10", "9", kLess},
      {"\xC8", "a", kGreater},  // bytes compare unsigned
      {"B", "a", kLess},        // no letter case folding
  };
  // clang-format on
  for (const Case& c : cases) {
    RtString l(c.left);
    RtString r(c.right);
    // The same expectations must hold for C string and RtString on either side, four overloads per
    // operator.
    expect_text_ops(c.left, c.right, c.want, c.left);
    expect_text_ops(c.left, r, c.want, c.left);
    expect_text_ops(l, c.right, c.want, c.left);
    expect_text_ops(l, r, c.want, c.left);
  }
  // The default (shared buffer) empty string takes part as the empty text.
  expect_text_ops(RtString(), "", kEqual, "default");
  expect_text_ops(RtString(), RtString("a"), kLess, "default");
  expect_text_ops("b", RtString(), kGreater, "default");
}

// Runs the six operators on text t and number n in both orders and in both text kinds.
template <typename N>
void expect_number_ops(const char* t, N n, const Six& text_first, const Six& number_first) {
  using namespace string_number_compare_ops;
  RtString s(t);
  const Six* wants[2] = {&text_first, &number_first};
  // Order 0 puts the text on the left and order 1 the number; within each, got[0] holds the
  // RtString results and got[1] the C-string ones, and both must match the same six values.
  for (int order = 0; order < 2; ++order) {
    const Six& w = *wants[order];
    double got[2][6];
    if (order == 0) {
      double a[6] = {equal(s, n),   unequal(s, n),    less(s, n),
                     greater(s, n), less_equal(s, n), greater_equal(s, n)};
      double b[6] = {equal(t, n),   unequal(t, n),    less(t, n),
                     greater(t, n), less_equal(t, n), greater_equal(t, n)};
      std::copy(a, a + 6, got[0]);
      std::copy(b, b + 6, got[1]);
    } else {
      double a[6] = {equal(n, s),   unequal(n, s),    less(n, s),
                     greater(n, s), less_equal(n, s), greater_equal(n, s)};
      double b[6] = {equal(n, t),   unequal(n, t),    less(n, t),
                     greater(n, t), less_equal(n, t), greater_equal(n, t)};
      std::copy(a, a + 6, got[0]);
      std::copy(b, b + 6, got[1]);
    }
    const double want[6] = {w.eq, w.ne, w.lt, w.gt, w.le, w.ge};
    for (int kind = 0; kind < 2; ++kind) {
      for (int op = 0; op < 6; ++op) {
        EXPECT_EQ(got[kind][op], want[op]) << "text '" << t << "' number " << n << " order "
                                           << order << " kind " << kind << " op " << op;
      }
    }
  }
}

TEST(StringNumberCompare, EveryNumberKindAndOrder) {
  const Six kLess = {0, 1, 1, 0, 1, 0};
  const Six kGreater = {0, 1, 0, 1, 0, 1};
  const Six kEqual = {1, 0, 0, 0, 1, 1};
  const Six kNaN = {0, 1, 0, 0, 0, 0};

  // The string 10 is numerically greater than 9, unlike its text order.
  expect_number_ops("10", int32_t{9}, kGreater, kLess);
  expect_number_ops("10", 9.0f, kGreater, kLess);
  expect_number_ops("10", 9.0, kGreater, kLess);
  // Leading blanks skipped, trailing text ignored.
  expect_number_ops("  12abc", int32_t{12}, kEqual, kEqual);
  expect_number_ops("  12abc", 12.0, kEqual, kEqual);
  // No number, and the empty text, read as 0.
  expect_number_ops("abc", int32_t{0}, kEqual, kEqual);
  expect_number_ops("", 0.0f, kEqual, kEqual);
  // The empty text reads as 0, below 0.5, so text-first is less and number-first greater.
  expect_number_ops("", 0.5, kLess, kGreater);
  // Hexadecimal and infinity forms of strtod.
  expect_number_ops("0x10", int32_t{16}, kEqual, kEqual);
  // strtod reads inf as infinity, greater than any finite double such as 1e308.
  expect_number_ops("inf", 1e308, kGreater, kLess);
  // The float is widened exactly: 0.1f is not the double 0.1.
  expect_number_ops("0.1", 0.1f, kLess, kGreater);
  expect_number_ops("0.1", 0.1, kEqual, kEqual);
  // 2147483648 alone does not fit an int32_t, so the minimum is formed as -2147483647 - 1; its
  // double is exact and equals the parsed text.
  expect_number_ops("-2147483648", int32_t{-2147483647 - 1}, kEqual, kEqual);
  // NaN on either side: only unequal holds.
  expect_number_ops("nan", int32_t{0}, kNaN, kNaN);
  expect_number_ops("5", std::nan(""), kNaN, kNaN);
  expect_number_ops("5", std::nanf(""), kNaN, kNaN);

  // A default empty string.
  using namespace string_number_compare_ops;
  // A default string reads as 0 against the int 0.
  EXPECT_EQ(equal(RtString(), 0), 1.0);
}

TEST(StringNumberCompare, ThreeWay) {
  struct Case {
    const char* text;
    double d;
    int32_t want;
  };
  // compare_string_number returns -1, 0 or 1; a NaN on either side gives 0, the same as equal, and
  // -inf is below -1e308.
  const Case cases[] = {{"10", 9, 1},  {"9", 10, -1},          {" 3x", 3, 0},       {"", 0, 0},
                        {"nan", 0, 0}, {"1", std::nan(""), 0}, {"-inf", -1e308, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(compare_string_number(RtString(c.text), c.d), c.want) << c.text << " " << c.d;
  }
}

TEST(StringFind, AllFourPairs) {
  struct Case {
    const char* haystack;
    const char* needle;
    double want;
  };
  // 0-based strstr positions: lo starts at the fourth character of hello.
  const Case cases[] = {{"hello", "lo", 3},      {"hello", "ll", 2}, {"hello", "z", -1},
                        {"hello", "", 0},        {"", "", 0},        {"", "a", -1},
                        {"hello", "hello!", -1}, {"abab", "ab", 0},  {"xxab", "ab", 2}};
  // An empty needle is found at 0 even in empty text; a needle longer than the text, or absent,
  // gives -1, and repeated matches return the first.
  for (const Case& c : cases) {
    RtString h(c.haystack);
    RtString n(c.needle);
    EXPECT_EQ(cmd_find_substring(h, n), c.want) << c.haystack << " / " << c.needle;
    EXPECT_EQ(cmd_find_substring(h, c.needle), c.want) << c.haystack << " / " << c.needle;
    EXPECT_EQ(cmd_find_substring(c.haystack, n), c.want) << c.haystack << " / " << c.needle;
    EXPECT_EQ(cmd_find_substring(c.haystack, c.needle), c.want) << c.haystack;
  }
  // Two default strings act as empty text and needle, giving 0.
  EXPECT_EQ(cmd_find_substring(RtString(), RtString()), 0.0);
}

}  // namespace
