// The language's string commands: length, substring, case, character codes, replace-all,
// printing and changing the directory.
#include "runtime/core/string_commands.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "runtime/core/number.h"

int32_t net_last_sender_id = 0;

double cmd_string_length(const RtString& s) { return static_cast<double>(s.Length()); }

// start and count are truncated by to_uint32; the count is clamped to the text.
RtString cmd_mid_string(const RtString& s, double start, double count) {
  RtString result;
  uint32_t length = static_cast<uint32_t>(s.Length());
  // Clamps a span running past the end: length 5, start 3, count 10 gives count 2.
  if (to_uint32(start + count) > length) count = static_cast<double>(length) - start;
  // Empty for a count not above zero, a negative start or a start beyond the length.
  if (!(count > 0.0 && start >= 0.0 && start <= static_cast<double>(length))) return result;

  uint32_t from = to_uint32(start);
  uint32_t n = to_uint32(count);
  if (n > length - from) n = length - from;
  // Null only when the buffer could not be allocated; the result then stays empty.
  char* buffer = result.Buffer(n);
  if (buffer == nullptr) return result;
  std::memcpy(buffer, s.CStr() + from, n);
  buffer[n] = 0;
  result.Recount();
  return result;
}

RtString cmd_lower_case(const RtString& s) {
  RtString result(s);
  // Only ASCII letters change; bytes from 128 up are left as they are.
  for (uint32_t i = 0; i < static_cast<uint32_t>(result.Length()); ++i) {
    unsigned char c = result.CharAt(i);
    if (c >= 'A' && c <= 'Z') result.SetCharAt(i, static_cast<unsigned char>(c - 'A' + 'a'));
  }
  return result;
}

RtString cmd_upper_case(const RtString& s) {
  RtString result(s);
  for (uint32_t i = 0; i < static_cast<uint32_t>(result.Length()); ++i) {
    unsigned char c = result.CharAt(i);
    if (c >= 'a' && c <= 'z') result.SetCharAt(i, static_cast<unsigned char>(c - 'a' + 'A'));
  }
  return result;
}

double cmd_char_code(const RtString& s) { return static_cast<double>(s.CharAt(0)); }

RtString cmd_char_from_code(double code) {
  // Code 321 gives A, because 321 & 255 = 65.
  unsigned char c = static_cast<unsigned char>(to_uint32(code) & 0xFFu);
  // A zero byte would end the C string, so it becomes the empty string.
  if (c == 0) return RtString();
  const char text[2] = {static_cast<char>(c), 0};
  return RtString(text);
}

RtString cmd_replace_all(RtString& text, const RtString& find_arg, const RtString& replace_arg) {
  // find or replace may be the text itself, which changes below.
  RtString find_copy;
  RtString replace_copy;
  const RtString* find = &find_arg;
  const RtString* replace = &replace_arg;
  if (&find_arg == &text) {
    find_copy = find_arg;
    find = &find_copy;
  }
  if (&replace_arg == &text) {
    replace_copy = replace_arg;
    replace = &replace_copy;
  }

  uint32_t find_length = static_cast<uint32_t>(find->Length());
  uint32_t replace_length = static_cast<uint32_t>(replace->Length());
  // An empty find matches everywhere, so no replacement is made and a copy comes back.
  if (find_length == 0) return RtString(text);

  uint64_t p = 0;
  // Text aa, find a, replace ab: hits at 0 and then 2 give abab.
  for (;;) {
    // base is read again each pass because the move below replaces the buffer of text.
    const char* base = text.CStr();
    const char* hit = std::strstr(base + p, find->CStr());
    if (hit == nullptr) break;
    uint32_t f = static_cast<uint32_t>(hit - base);
    // Equal lengths overwrite in place; otherwise text is rebuilt from the part before the hit,
    // the replacement and the rest.
    if (find_length == replace_length) {
      std::memcpy(text.Data() + f, replace->CStr(), replace_length);
    } else {
      RtString next = cmd_mid_string(text, 0.0, static_cast<double>(f));
      next.Append(*replace);
      next.AppendCString(base + f + find_length);
      text = std::move(next);
    }
    // Text put in by a replacement is not searched again.
    p = static_cast<uint64_t>(f) + replace_length;
  }
  return RtString(text);
}

void cmd_print_stdout(const RtString& s) { std::printf("%s", s.CStr()); }

// Changes the working directory of the whole process.
double cmd_change_directory(const RtString& path) { return chdir(path.CStr()) == 0 ? 1.0 : 0.0; }

RtString cmd_net_last_sender_id() { return RtString::FromInt(net_last_sender_id); }
