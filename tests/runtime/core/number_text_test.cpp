// Number text: format_number, the RtString number forms, number_text_length and the
// fixed-decimals command.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "runtime/core/rt_string.h"

namespace {

// Built from the length rather than the terminator, so the compared text is exactly what Length
// reports.
std::string text(const RtString& s) { return std::string(s.CStr(), s.Length()); }

const double kInf = std::numeric_limits<double>::infinity();

struct DoubleCase {
  double value;
  const char* text;
};

// The rule keeps up to ten significant digits, drops the zero before the point and trims trailing
// zeros. It switches to exponent form with nine decimals once a value needs more than ten integer
// digits or falls below 0.0001: 1234567890 stays plain, while 12345678901 and 0.00001 do not.
TEST(NumberText, FromDoubleTable) {
  // clang-format off
  const DoubleCase cases[] = {
      {0, "0"},
      {0.5, ".5"},
      {-0.25, "-.25"},
      {5, "5"},
      {100, "100"},
      {2.5, "2.5"},
      {1.0 / 3.0, ".3333333333"},
      {3.14159265358979323846, "3.141592654"},
      {0.0001, ".0001"},
      {1234567890, "1234567890"},
      {12345678901.0, "1.234567890e+10"},
      {0.00001, "1.000000000e-05"},
      {kInf, "inf"},
      {-kInf, "-inf"},
      {-0.0, "0"},
      {-5, "-5"},
      {-100, "-100"},
      {10, "10"},
      {0.1, ".1"},
      {-0.5, "-.5"},
      {123.456, "123.456"},
      {1e10, "1.000000000e+10"},
      {-1e10, "-1.000000000e+10"},
      {1.5e-7, "1.500000000e-07"},
      {1e-300, "1.000000000e-300"},
      {1e300, "1.000000000e+300"},
      {9999999999.0, "9999999999"},
      {2147483648.0, "2147483648"},
      {0.000123456789012, ".000123456789"},
  };
  // clang-format on
  for (const DoubleCase& c : cases) {
    RtString s = RtString::FromDouble(c.value);
    EXPECT_EQ(text(s), c.text) << c.value;
    // FromDouble yields capacity 512, with a terminator right after the text.
    EXPECT_EQ(s.Capacity(), 512u);
    EXPECT_EQ(s.Data()[s.Length()], 0);
    // Assigning over longer text must give the same result, so no tail of the old text survives.
    RtString a("previous text that is longer");
    a.AssignDouble(c.value);
    EXPECT_EQ(text(a), c.text) << c.value;
    // number_text_length must agree with the printed length, returned as a double.
    EXPECT_EQ(number_text_length(c.value), static_cast<double>(std::string(c.text).size()))
        << c.value;
  }
}

TEST(NumberText, NotANumber) {
  EXPECT_EQ(text(RtString::FromDouble(std::nan(""))), "nan");
  // The sign of NaN is kept.
  EXPECT_EQ(text(RtString::FromDouble(-std::nan(""))), "-nan");
}

TEST(NumberText, FloatIsWidenedFirst) {
  // The float is converted to double before formatting, so 0.1f shows its float error within ten
  // digits.
  EXPECT_EQ(text(RtString::FromFloat(0.1f)), ".1000000015");
  EXPECT_EQ(text(RtString::FromFloat(0.5f)), ".5");
  EXPECT_EQ(text(RtString::FromFloat(-0.0f)), "0");
  RtString s("x");
  s.AssignFloat(1.0e20f);
  EXPECT_EQ(text(s), "1.000000020e+20");
}

TEST(NumberText, IntegerForm) {
  struct Case {
    int32_t value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"}, {-3, "-3"}, {42, "42"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
  for (const Case& c : cases) {
    EXPECT_EQ(text(RtString::FromInt(c.value)), c.text);
    RtString s("abc");
    s.AssignInt(c.value);
    EXPECT_EQ(text(s), c.text);
  }
}

// format_number returns its buffer. Precision counts significant digits, and the zero before the
// point is dropped: 1234 needs an exponent at precision 3 but not at 4, and 0.125 to 2 digits
// gives ".12".
TEST(NumberText, FormatNumberRule) {
  struct Case {
    double value;
    int precision;
    const char* text;
  };
  // The raw rule keeps ".0" for zero (FromDouble makes it "0") and the mantissa's zeros in
  // exponent form.
  // clang-format off
  const Case cases[] = {
      {0, 10, ".0"},       {-0.0, 10, ".0"},     {5, 1, "5"},           {0.5, 1, ".5"},
      {1e10, 1, "1e+10"},  {1234, 3, "1.23e+03"}, {1234, 4, "1234"},     {-0.25, 3, "-.25"},
      {2.5, 6, "2.5"},     {100, 3, "100"},       {1000, 3, "1.00e+03"}, {0.125, 2, ".12"},
  };
  // clang-format on
  for (const Case& c : cases) {
    char buffer[64];
    EXPECT_EQ(format_number(c.value, c.precision, buffer), buffer);
    EXPECT_STREQ(buffer, c.text) << c.value << " precision " << c.precision;
  }
}

TEST(NumberText, FormatFixed) {
  struct Case {
    double width, decimals, value;
    const char* text;
  };
  // clang-format off
  const Case cases[] = {
      {8, 2, 3.14159, "    3.14"},
      {0, 0, 2.7, "3"},
      {0, 3, -1.5, "-1.500"},
      {-8, 2, 1.5, "1.50    "},       // a negative width aligns left, as printf does
      {6, -3, 1.25, "     1"},         // negative decimals count as 0
      {8.9, 2.9, 1.0, "    1.00"},     // truncated
      {std::nan(""), std::nan(""), 7.0, "7"},
      {0, 1, kInf, "inf"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Width and decimals are truncated toward zero, and NaN for either counts as 0, so 7.0 prints
    // with no decimals. Short results get capacity 1024.
    RtString s = cmd_format_fixed(c.width, c.decimals, c.value);
    EXPECT_EQ(text(s), c.text) << c.width << " " << c.decimals << " " << c.value;
    EXPECT_EQ(s.Capacity(), 1024u);
  }
}

// Output longer than 1024 still fits: the capacity grows past the length and a terminator follows.
// 1e300 has 301 integer digits, followed by the point and 1500 decimals.
TEST(NumberText, FormatFixedSizesLongOutput) {
  RtString wide = cmd_format_fixed(2000, 1, 1.0);
  ASSERT_EQ(wide.Length(), 2000);
  EXPECT_EQ(text(wide), std::string(1997, ' ') + "1.0");
  EXPECT_GT(wide.Capacity(), 2000u);
  EXPECT_EQ(wide.Data()[2000], 0);

  RtString big = cmd_format_fixed(0, 1500, 1e300);
  EXPECT_EQ(big.Length(), 301 + 1 + 1500);
  EXPECT_EQ(big.CharAt(0), '1');
  EXPECT_EQ(big.CharAt(301), '.');
}

}  // namespace
