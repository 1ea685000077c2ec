// Settings files: loading a file of 1,000 sections x 20 keys and 100,000 lookups with IniFile,
// against a plain parse of the same file into std::unordered_map (keys lower-cased, first key
// kept) with the same lookups; and loading one section of 80,000 pairs (about 930 KB), both
// ways. Each pair in alternating rounds on CPU time (bench/ratio_report.h).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/ratio_report.h"
#include "runtime/files/ini_file.h"
#include "tests/support/test_folder.h"

namespace {

constexpr int kSections = 1000;
constexpr int kKeys = 20;
constexpr int kLookups = 100000;
constexpr int kLargePairs = 80000;

// The destructor removes the whole test folder when the static fixture is destroyed at exit,
// taking both generated files with it.
struct Fixture {
  ~Fixture() { remove_test_folder(dir); }
  std::string dir, path, large_path;
  std::vector<std::string> sections, keys;  // the queries, in mixed letter case
};

// Built once on the first call, so the file writing and query generation fall outside later
// rounds; any failure to make the folder or open a file aborts the run.
const Fixture& fixture() {
  static Fixture f = [] {
    Fixture made;
    made.dir = make_short_test_folder("settings-bench");
    if (made.dir.empty()) std::abort();
    made.path = made.dir + "/bench.ini";
    std::FILE* out = std::fopen(made.path.c_str(), "wb");
    if (out == nullptr) std::abort();
    std::fprintf(out, "; generated for the benchmark\r\n");
    for (int s = 0; s < kSections; ++s) {
      std::fprintf(out, "[Section%d]\r\n", s);
      // Lines look like "Key5 = value 3/5" (section 3, key 5), with blanks around the '=' and CRLF
      // endings that each parser must strip.
      for (int k = 0; k < kKeys; ++k) std::fprintf(out, "Key%d = value %d/%d\r\n", k, s, k);
    }
    std::fclose(out);
    made.large_path = made.dir + "/large.ini";
    out = std::fopen(made.large_path.c_str(), "wb");
    if (out == nullptr) std::abort();
    std::fprintf(out, "[Large]\r\n");
    // No blanks here: the pair for k = 1234 is "k1234=234".
    for (int k = 0; k < kLargePairs; ++k) std::fprintf(out, "k%d=%d\r\n", k, k % 1000);
    std::fclose(out);
    // A fixed seed and a linear congruential step give every run the same sequence of queries.
    uint32_t state = 12345;
    for (int n = 0; n < kLookups; ++n) {
      state = state * 1103515245u + 12345u;
      int s = static_cast<int>((state >> 8) % kSections);
      // Key numbers run from 0 to 20, but the file holds only Key0 to Key19, so queries naming
      // Key20 miss.
      int k = static_cast<int>((state >> 20) % (kKeys + 1));  // one in 21 misses
      // Bit 0 picks the case of the section prefix and bit 1 the case of the key prefix, while the
      // file writes "Section" and "Key", so both sides must match names regardless of letter case.
      made.sections.push_back((n & 1 ? "SECTION" : "section") + std::to_string(s));
      made.keys.push_back((n & 2 ? "KEY" : "key") + std::to_string(k));
    }
    return made;
  }();
  return f;
}

void ini_file_load_and_lookups() {
  const Fixture& f = fixture();
  // The RtString copies of the queries are made on the first call only, so later rounds time the
  // load and lookups, not the conversions.
  static std::vector<RtString> sections, keys;
  if (sections.empty()) {
    for (int n = 0; n < kLookups; ++n) {
      sections.emplace_back(f.sections[n].c_str());
      keys.emplace_back(f.keys[n].c_str());
    }
  }
  IniFile file;
  RtString name(f.path.c_str());
  file.Load(name);
  size_t found = 0;
  // Summing the lengths keeps each lookup's result in use.
  for (int n = 0; n < kLookups; ++n) found += file.GetValue(sections[n], keys[n]).Length();
  benchmark::DoNotOptimize(found);
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

using Table = std::unordered_map<std::string, std::unordered_map<std::string, std::string>>;

// The same line rules, reduced to what the generated file uses.
Table parse_plain(const std::string& path) {
  Table table;
  std::ifstream in(path, std::ios::binary);
  std::string line, section;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    // Lines that are blank or begin with ';' after leading blanks are skipped.
    if (start == std::string::npos || line[start] == ';') continue;
    if (line[start] == '[') {
      size_t end = line.find(']', start);
      section = lower(line.substr(start + 1, end - start - 1));
      continue;
    }
    size_t eq = line.find('=', start);
    if (eq == std::string::npos) continue;
    // For "Key5 = value 3/5": start 0, eq 5, key_end 3, value 7, giving key "key5" and value
    // "value 3/5".
    size_t key_end = line.find_last_not_of(" \t", eq - 1);
    size_t value = line.find_first_not_of(" \t", eq + 1);
    if (value == std::string::npos) continue;
    // emplace leaves an existing entry alone, so the first value of a repeated key wins.
    table[section].emplace(lower(line.substr(start, key_end - start + 1)), line.substr(value));
  }
  return table;
}

void unordered_map_load_and_lookups() {
  const Fixture& f = fixture();
  Table table = parse_plain(f.path);
  size_t found = 0;
  for (int n = 0; n < kLookups; ++n) {
    // Queries are lower-cased to match the lower-cased table keys; a missing section adds nothing.
    auto s = table.find(lower(f.sections[n]));
    if (s == table.end()) continue;
    auto k = s->second.find(lower(f.keys[n]));
    found += k == s->second.end() ? 7 : k->second.size();  // "NO_DATA"
  }
  benchmark::DoNotOptimize(found);
}

// Loads alone, of the file that `path` names.
std::function<void()> ini_file_load(std::string Fixture::*path) {
  // The member pointer lets one factory serve either file, and fixture() is read only when the
  // lambda runs.
  return [path] {
    IniFile file;
    RtString name((fixture().*path).c_str());
    file.Load(name);
    benchmark::DoNotOptimize(file.sections.used);
  };
}

std::function<void()> unordered_map_load(std::string Fixture::*path) {
  return [path] {
    Table table = parse_plain(fixture().*path);
    benchmark::DoNotOptimize(table.size());
  };
}

}  // namespace

// The third entry gives no fifth value and takes the macro's default.
ZT_BENCH_MAIN_WITH_RATIOS({
    {"LoadAndLookups", "settings load + 100,000 lookups / unordered_map", ini_file_load_and_lookups,
     unordered_map_load_and_lookups, 2.0},
    {"Load/large", "settings load of 80,000 pairs / unordered_map",
     ini_file_load(&Fixture::large_path), unordered_map_load(&Fixture::large_path), 2.0},
    {"Load/sections", "settings load of 1,000 sections / unordered_map",
     ini_file_load(&Fixture::path), unordered_map_load(&Fixture::path)},
})
