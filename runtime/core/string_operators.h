// The language's string operators: concatenation in every operand combination, appending a
// number in place, comparisons of two texts and of a text with a number, and substring search.
//
// Operand kinds: a string (RtString), a C string (a literal of the program), an integer
// (int32), a float and a double. A number's text is RtString::FromInt / FromFloat / FromDouble;
// a text's number is strtod of it. Comparisons answer the language's truth values 1.0 and 0.0.
#pragma once

#include <cstdint>

#include "runtime/core/rt_string.h"

// Concatenation: a new string, the left operand's text followed by the right operand's text.
RtString concat_string_string(const RtString& left, const RtString& right);
RtString concat_string_cstring(const RtString& left, const char* right);
RtString concat_string_int(const RtString& left, int32_t right);
RtString concat_string_float(const RtString& left, float right);
RtString concat_string_double(const RtString& left, double right);
RtString concat_cstring_string(const char* left, const RtString& right);
RtString concat_cstring_cstring(const char* left, const char* right);
RtString concat_cstring_int(const char* left, int32_t right);
RtString concat_cstring_float(const char* left, float right);
RtString concat_cstring_double(const char* left, double right);
RtString concat_int_string(int32_t left, const RtString& right);
RtString concat_int_cstring(int32_t left, const char* right);
RtString concat_float_string(float left, const RtString& right);
RtString concat_float_cstring(float left, const char* right);
RtString concat_double_string(double left, const RtString& right);
RtString concat_double_cstring(double left, const char* right);

// Appending a number's text in place (string += number); returns the left string.
RtString& append_int(RtString& left, int32_t right);
RtString& append_float(RtString& left, float right);
RtString& append_double(RtString& left, double right);

// Comparisons of two texts by strcmp (bytes unsigned). (string, string) under equal is
// RtString::Equals and (string, C string) under equal is RtString::EqualsCString.
namespace string_compare_ops {
// =
double equal(const char* left, const char* right);
double equal(const char* left, const RtString& right);
double equal(const RtString& left, const char* right);
double equal(const RtString& left, const RtString& right);
// ≠
double unequal(const char* left, const char* right);
double unequal(const char* left, const RtString& right);
double unequal(const RtString& left, const char* right);
double unequal(const RtString& left, const RtString& right);
// <
double less(const char* left, const char* right);
double less(const char* left, const RtString& right);
double less(const RtString& left, const char* right);
double less(const RtString& left, const RtString& right);
// >
double greater(const char* left, const char* right);
double greater(const char* left, const RtString& right);
double greater(const RtString& left, const char* right);
double greater(const RtString& left, const RtString& right);
// ≤
double less_equal(const char* left, const char* right);
double less_equal(const char* left, const RtString& right);
double less_equal(const RtString& left, const char* right);
double less_equal(const RtString& left, const RtString& right);
// ≥
double greater_equal(const char* left, const char* right);
double greater_equal(const char* left, const RtString& right);
double greater_equal(const RtString& left, const char* right);
double greater_equal(const RtString& left, const RtString& right);
}  // namespace string_compare_ops

// Comparisons of a text with a number: the text read with strtod, the number converted to a
// double exactly, compared in written order under IEEE rules (NaN: only unequal holds).
namespace string_number_compare_ops {
#define ZT_TEXT_NUMBER_COMPARE(op)                \
  double op(const RtString& left, int32_t right); \
  double op(const RtString& left, float right);   \
  double op(const RtString& left, double right);  \
  double op(const char* left, int32_t right);     \
  double op(const char* left, float right);       \
  double op(const char* left, double right);      \
  double op(int32_t left, const RtString& right); \
  double op(float left, const RtString& right);   \
  double op(double left, const RtString& right);  \
  double op(int32_t left, const char* right);     \
  double op(float left, const char* right);       \
  double op(double left, const char* right);
// =
ZT_TEXT_NUMBER_COMPARE(equal)
// ≠
ZT_TEXT_NUMBER_COMPARE(unequal)
// <
ZT_TEXT_NUMBER_COMPARE(less)
// >
ZT_TEXT_NUMBER_COMPARE(greater)
// ≤
ZT_TEXT_NUMBER_COMPARE(less_equal)
// ≥
ZT_TEXT_NUMBER_COMPARE(greater_equal)
#undef ZT_TEXT_NUMBER_COMPARE
}  // namespace string_number_compare_ops

// The string's number v against d: -1 when v < d, 1 when v > d, else 0 (also for NaN).
int32_t compare_string_number(const RtString& s, const double& d);

// 0-based position of the first occurrence of needle in haystack (strstr), -1.0 when there is
// none, 0.0 for an empty needle.
double cmd_find_substring(const RtString& haystack, const RtString& needle);
double cmd_find_substring(const RtString& haystack, const char* needle);
double cmd_find_substring(const char* haystack, const RtString& needle);
double cmd_find_substring(const char* haystack, const char* needle);
