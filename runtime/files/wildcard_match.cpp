// wildcard_match: a walk of pattern and name that, after a mismatch, retries the part of the
// pattern after the last "*" one name character further on.
#include "runtime/files/wildcard_match.h"

#include "runtime/files/name_compare.h"

namespace {

// Whether one pattern character that is not "*" matches one name character; the end of the
// pattern matches nothing.
bool character_matches(unsigned char p, unsigned char n) {
  if (p == '\0') return false;
  if (p == '?') return n != '.';
  return ascii_lower(p) == ascii_lower(n);
}

const unsigned char* skip_stars(const unsigned char* p) {
  while (*p == '*') ++p;
  return p;
}

}  // namespace

int32_t wildcard_match(const char* pattern_text, const char* name_text) {
  const unsigned char* attempt_pattern = reinterpret_cast<const unsigned char*>(pattern_text);
  const unsigned char* attempt_name = reinterpret_cast<const unsigned char*>(name_text);
  bool star_seen = false;
  for (;;) {
    if (*attempt_name == '\0') return *skip_stars(attempt_pattern) == '\0' ? 1 : 0;
    const unsigned char* p = attempt_pattern;
    const unsigned char* n = attempt_name;
    for (;;) {
      if (*p == '*') {
        p = skip_stars(p);
        if (*p == '\0') return 1;
        attempt_pattern = p;
        attempt_name = n;
        star_seen = true;
        break;
      }
      if (!character_matches(*p, *n)) {
        if (!star_seen) return 0;
        // The attempt after a "*" starts one name character further on.
        ++attempt_name;
        break;
      }
      ++p;
      ++n;
      if (*n == '\0') return *skip_stars(p) == '\0' ? 1 : 0;
    }
  }
}
