// Fuzzes the settings-file reader over arbitrary file bytes: it must never crash or read out of
// bounds, and every lookup through the index must answer what the first-match rule answers
// over the sections it stored.

#include <cstdint>
#include <cstdlib>

#include "runtime/files/ini_file.h"
#include "runtime/files/name_compare.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The lookup rule itself: the first section of the name, the first key within it.
const char* first_match(const IniFile& file, const char* section, const char* key) {
  for (int32_t i = 0; i < file.sections.used; ++i) {
    if (!names_equal_nocase(file.sections[i].name.CStr(), section)) continue;
    const IniSection& s = file.sections[i];
    for (int32_t j = 0; j < s.pairs.used; ++j) {
      if (names_equal_nocase(s.pairs[j].key.CStr(), key)) return s.pairs[j].value.CStr();
    }
    return "NO_DATA";
  }
  return "NO_DATA";
}

void check(const IniFile& file, const char* section, const char* key) {
  if (file.GetValue(RtString(section), RtString(key))
          .EqualsCString(first_match(file, section, key)) == 0.0) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::silence_stdout();
  fuzz_support::set_input_file("/tmp/zt_fuzz_ini_", ".ini");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_support::write_input_file(data, size)) return 0;
  IniFile file;
  RtString name(fuzz_support::input_path().c_str());
  file.Load(name);
  // Every stored section and key, as stored and as another section's, and a miss.
  for (int32_t i = 0; i < file.sections.used; ++i) {
    const IniSection& s = file.sections[i];
    const char* other = file.sections[(i + 1) % file.sections.used].name.CStr();
    for (int32_t j = 0; j < s.pairs.used; ++j) {
      check(file, s.name.CStr(), s.pairs[j].key.CStr());
      check(file, other, s.pairs[j].key.CStr());
    }
    check(file, s.name.CStr(), "\x01missing");
  }
  return 0;
}
