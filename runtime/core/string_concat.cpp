// String concatenation in every operand combination, and appending a number in place.
//
// The result starts from the left operand (a copy of a string, a string made from a C string,
// or a number's text); the right operand's text is appended. A number on the right is
// formatted into a temporary string first and appended like a string.
#include "runtime/core/string_operators.h"

RtString concat_string_string(const RtString& left, const RtString& right) {
  RtString result(left);
  result.Append(right);
  return result;
}

RtString concat_string_cstring(const RtString& left, const char* right) {
  RtString result(left);
  result.AppendCString(right);
  return result;
}

RtString concat_string_int(const RtString& left, int32_t right) {
  RtString result(left);
  append_int(result, right);
  return result;
}

RtString concat_string_float(const RtString& left, float right) {
  RtString result(left);
  append_float(result, right);
  return result;
}

RtString concat_string_double(const RtString& left, double right) {
  RtString result(left);
  append_double(result, right);
  return result;
}

RtString concat_cstring_string(const char* left, const RtString& right) {
  RtString result(left);
  result.Append(right);
  return result;
}

RtString concat_cstring_cstring(const char* left, const char* right) {
  RtString result(left);
  result.AppendCString(right);
  return result;
}

RtString concat_cstring_int(const char* left, int32_t right) {
  RtString result(left);
  append_int(result, right);
  return result;
}

RtString concat_cstring_float(const char* left, float right) {
  RtString result(left);
  append_float(result, right);
  return result;
}

RtString concat_cstring_double(const char* left, double right) {
  RtString result(left);
  append_double(result, right);
  return result;
}

RtString concat_int_string(int32_t left, const RtString& right) {
  RtString result = RtString::FromInt(left);
  result.Append(right);
  return result;
}

RtString concat_int_cstring(int32_t left, const char* right) {
  RtString result = RtString::FromInt(left);
  result.AppendCString(right);
  return result;
}

RtString concat_float_string(float left, const RtString& right) {
  RtString result = RtString::FromFloat(left);
  result.Append(right);
  return result;
}

RtString concat_float_cstring(float left, const char* right) {
  RtString result = RtString::FromFloat(left);
  result.AppendCString(right);
  return result;
}

RtString concat_double_string(double left, const RtString& right) {
  RtString result = RtString::FromDouble(left);
  result.Append(right);
  return result;
}

RtString concat_double_cstring(double left, const char* right) {
  RtString result = RtString::FromDouble(left);
  result.AppendCString(right);
  return result;
}

RtString& append_int(RtString& left, int32_t right) {
  RtString number = RtString::FromInt(right);
  return left.Append(number);
}

RtString& append_float(RtString& left, float right) {
  RtString number = RtString::FromFloat(right);
  return left.Append(number);
}

RtString& append_double(RtString& left, double right) {
  RtString number = RtString::FromDouble(right);
  return left.Append(number);
}
