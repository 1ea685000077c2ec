// String comparisons: two texts by strcmp, a text against a number by value, the three-way
// comparison of a string with a number, and substring search.
#include <cstdlib>
#include <cstring>

#include "runtime/core/number.h"
#include "runtime/core/string_operators.h"

namespace {

// text_of gives every text operand the same C string view, so one template covers all four
// pairings.
const char* text_of(const RtString& s) { return s.CStr(); }
const char* text_of(const char* s) { return s; }

// number_of reads a text with strtod, which parses a leading number; a text with none reads as
// 0.0, so abc equals 0.
double number_of(const RtString& s) { return std::strtod(s.CStr(), nullptr); }
double number_of(const char* s) { return std::strtod(s, nullptr); }
double number_of(int32_t v) { return static_cast<double>(v); }
double number_of(float v) { return static_cast<double>(v); }
double number_of(double v) { return v; }

// strcmp of two text operands.
template <typename L, typename R>
int order(const L& left, const R& right) {
  // strcmp compares bytes as unsigned char, so byte 200 sorts after z, and a prefix sorts first:
  // ab is less than abc.
  return std::strcmp(text_of(left), text_of(right));
}

}  // namespace

namespace string_compare_ops {

double equal(const char* left, const char* right) { return truth(order(left, right) == 0); }
// A C string on the left always goes through strcmp, even against an RtString.
double equal(const char* left, const RtString& right) { return truth(order(left, right) == 0); }
double equal(const RtString& left, const char* right) { return left.EqualsCString(right); }
double equal(const RtString& left, const RtString& right) { return left.Equals(right); }

// Defines the four text pairings of one relation; relation is pasted between the strcmp result and
// 0, so less yields strcmp < 0.
#define ZT_TEXT_COMPARE(op, relation)                                                             \
  double op(const char* left, const char* right) { return truth(order(left, right) relation 0); } \
  double op(const char* left, const RtString& right) {                                            \
    return truth(order(left, right) relation 0);                                                  \
  }                                                                                               \
  double op(const RtString& left, const char* right) {                                            \
    return truth(order(left, right) relation 0);                                                  \
  }                                                                                               \
  double op(const RtString& left, const RtString& right) {                                        \
    return truth(order(left, right) relation 0);                                                  \
  }
// equal is written out above, so only the other five relations come from the macro.
ZT_TEXT_COMPARE(unequal, !=)
ZT_TEXT_COMPARE(less, <)
ZT_TEXT_COMPARE(greater, >)
ZT_TEXT_COMPARE(less_equal, <=)
ZT_TEXT_COMPARE(greater_equal, >=)
#undef ZT_TEXT_COMPARE

}  // namespace string_compare_ops

namespace string_number_compare_ops {

// One operator for every pair of a text and a number, in either order; the IEEE comparison of
// the two doubles already answers false for NaN except under !=.
#define ZT_PAIR(op, relation, L, R) \
  double op(L left, R right) { return truth(number_of(left) relation number_of(right)); }
// Expands to twelve overloads: every text kind with int32, float and double, on both sides,
// keeping written order.
#define ZT_TEXT_NUMBER_COMPARE(op, relation)      \
  ZT_PAIR(op, relation, const RtString&, int32_t) \
  ZT_PAIR(op, relation, const RtString&, float)   \
  ZT_PAIR(op, relation, const RtString&, double)  \
  ZT_PAIR(op, relation, const char*, int32_t)     \
  ZT_PAIR(op, relation, const char*, float)       \
  ZT_PAIR(op, relation, const char*, double)      \
  ZT_PAIR(op, relation, int32_t, const RtString&) \
  ZT_PAIR(op, relation, float, const RtString&)   \
  ZT_PAIR(op, relation, double, const RtString&)  \
  ZT_PAIR(op, relation, int32_t, const char*)     \
  ZT_PAIR(op, relation, float, const char*)       \
  ZT_PAIR(op, relation, double, const char*)
// The text 12abc equals 12, because strtod stops at the first character that is not part of a
// number.
ZT_TEXT_NUMBER_COMPARE(equal, ==)
ZT_TEXT_NUMBER_COMPARE(unequal, !=)
ZT_TEXT_NUMBER_COMPARE(less, <)
ZT_TEXT_NUMBER_COMPARE(greater, >)
ZT_TEXT_NUMBER_COMPARE(less_equal, <=)
ZT_TEXT_NUMBER_COMPARE(greater_equal, >=)
#undef ZT_TEXT_NUMBER_COMPARE
#undef ZT_PAIR

}  // namespace string_number_compare_ops

// The text goes through strtod as in the operators, so 1e3 against 1000.0 gives 0.
int32_t compare_string_number(const RtString& s, const double& d) {
  double v = number_of(s);
  if (v < d) return -1;
  if (v > d) return 1;
  return 0;
}

namespace {

// The position is the pointer difference from the start of haystack; an empty needle matches at 0
// because strstr returns haystack itself.
double find_in(const char* haystack, const char* needle) {
  const char* found = std::strstr(haystack, needle);
  if (found == nullptr) return -1.0;
  // A hit 3 bytes in, as with lo in hello, gives 3.0.
  return static_cast<double>(found - haystack);
}

}  // namespace

// The four overloads only pick the C string view of each operand and share find_in.
double cmd_find_substring(const RtString& haystack, const RtString& needle) {
  return find_in(haystack.CStr(), needle.CStr());
}
double cmd_find_substring(const RtString& haystack, const char* needle) {
  return find_in(haystack.CStr(), needle);
}
double cmd_find_substring(const char* haystack, const RtString& needle) {
  return find_in(haystack, needle.CStr());
}
double cmd_find_substring(const char* haystack, const char* needle) {
  return find_in(haystack, needle);
}
