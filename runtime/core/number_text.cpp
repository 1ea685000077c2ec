// Number text: the conversion of numbers to the language's text (format_number and the
// RtString number forms), its length, and the fixed-decimals command.
#include <cstdio>
#include <cstring>

#include "runtime/core/number.h"
#include "runtime/core/rt_string.h"

namespace {

// Room reserved by the number forms; every "%d" and precision-10 "%g" text fits.
constexpr uint32_t kNumberReserve = 64;

// Significant digits of the language's number text.
constexpr int kNumberPrecision = 10;

// The fixed-decimals command builds its format here.
char g_fixed_format[512];

// The language's number text (precision 10) into buffer; returns its length.
size_t write_number_text(double value, char* buffer) {
  format_number(value, kNumberPrecision, buffer);
  size_t n = std::strlen(buffer);
  if (n == 2 && buffer[0] == '.' && buffer[1] == '0') {
    buffer[0] = '0';
    buffer[1] = 0;
    return 1;
  }
  if (n > 0 && buffer[n - 1] == '.') buffer[--n] = 0;
  return n;
}

}  // namespace

char* format_number(double value, int precision, char* buffer) {
  // Negative zero reads as zero (otherwise the rules below leave a lone minus sign).
  if (value == 0.0) value = 0.0;
  std::sprintf(buffer, "%-#.*g", precision, value);

  char* p = buffer[0] == '-' ? buffer + 1 : buffer;
  if (p[0] == '0' && p[1] == '.') std::memmove(p, p + 1, std::strlen(p + 1) + 1);

  char* e = std::strchr(buffer, 'e');
  if (e != nullptr) {
    if (e > buffer && e[-1] == '.') std::memmove(e - 1, e, std::strlen(e) + 1);
    return buffer;
  }
  size_t n = std::strlen(buffer);
  while (n > 2 && buffer[n - 1] == '0') buffer[--n] = 0;
  if (n > 0 && buffer[n - 1] == '.') buffer[--n] = 0;
  return buffer;
}

double number_text_length(double value) {
  char text[kNumberPrecision + kFormatNumberRoom];
  return static_cast<double>(write_number_text(value, text));
}

RtString RtString::FromInt(int32_t value) {
  RtString s;
  s.AssignInt(value);
  return s;
}

RtString RtString::FromDouble(double value) {
  RtString s;
  s.AssignDouble(value);
  return s;
}

RtString RtString::FromFloat(float value) { return FromDouble(static_cast<double>(value)); }

RtString& RtString::AssignInt(int32_t value) {
  char* buffer = Buffer(kNumberReserve);
  if (buffer == nullptr) return *this;
  int n = std::snprintf(buffer, Capacity(), "%d", value);
  SetLength(static_cast<uint32_t>(n));
  return *this;
}

RtString& RtString::AssignDouble(double value) {
  char* buffer = Buffer(kNumberReserve);
  if (buffer == nullptr) return *this;
  SetLength(static_cast<uint32_t>(write_number_text(value, buffer)));
  return *this;
}

RtString& RtString::AssignFloat(float value) { return AssignDouble(static_cast<double>(value)); }

RtString cmd_format_fixed(double width, double decimals, double value) {
  RtString result;
  int32_t w = to_int32(width);
  int32_t d = to_int32(decimals);
  if (d < 0) d = 0;
  std::snprintf(g_fixed_format, sizeof g_fixed_format, "%%%d.%df", w, d);

  int needed = std::snprintf(nullptr, 0, g_fixed_format, value);
  if (needed < 0) return result;
  uint32_t room = needed > 512 ? static_cast<uint32_t>(needed) : 512;
  char* buffer = result.Buffer(room);
  if (buffer == nullptr) return result;
  std::snprintf(buffer, result.Capacity(), g_fixed_format, value);
  result.Recount();
  return result;
}
