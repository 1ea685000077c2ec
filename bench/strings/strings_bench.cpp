// RtString against std::string and snprintf doing the same work: appending many short chunks
// (one literal, or words whose lengths are known only when they are read) to one string,
// concatenating two strings or a string and a number into a new one, and turning numbers into
// text. Each unit of work is a batch; each pair in alternating rounds on CPU time
// (bench/ratio_report.h).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/ratio_report.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/string_operators.h"

namespace {

constexpr int kChunks = 1000;
const char kChunk[] = "chunk";
// Operations in a batch of the short ones.
constexpr int kBatch = 1000;

void Append_RtString() {
  RtString s;
  for (int i = 0; i < kChunks; ++i) s.AppendCString(kChunk);
  benchmark::DoNotOptimize(s.Data());
}

void Append_StdString() {
  std::string s;
  for (int i = 0; i < kChunks; ++i) s.append(kChunk);
  benchmark::DoNotOptimize(s.data());
}

// Words of different lengths, so that neither side knows a length before it runs.
const char* const kWords[] = {"a",      "launcher", "of", "the",    "handheld",
                              "starts", "programs", "by", "button", "engine"};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

void AppendWords_RtString() {
  RtString s;
  for (int i = 0; i < kChunks; ++i) {
    const char* word = kWords[i % kWordCount];
    benchmark::DoNotOptimize(word);
    s.AppendCString(word);
  }
  benchmark::DoNotOptimize(s.Data());
}

void AppendWords_StdString() {
  std::string s;
  for (int i = 0; i < kChunks; ++i) {
    const char* word = kWords[i % kWordCount];
    benchmark::DoNotOptimize(word);
    s.append(word);
  }
  benchmark::DoNotOptimize(s.data());
}

void Concat_RtString() {
  static RtString a("Hello, ");
  static RtString b("world of the launcher");
  for (int i = 0; i < kBatch; ++i) {
    RtString c = concat_string_string(a, b);
    benchmark::DoNotOptimize(c.Data());
  }
}

void Concat_StdString() {
  static std::string a("Hello, ");
  static std::string b("world of the launcher");
  for (int i = 0; i < kBatch; ++i) {
    std::string c = a + b;
    benchmark::DoNotOptimize(c.data());
  }
}

void ConcatNumber_RtString() {
  static RtString a("score ");
  static double v = 1234.5678;
  for (int i = 0; i < kBatch; ++i) {
    RtString c = concat_string_double(a, v);
    benchmark::DoNotOptimize(c.Data());
  }
}

void ConcatNumber_StdStringSnprintf() {
  static std::string a("score ");
  static double v = 1234.5678;
  for (int i = 0; i < kBatch; ++i) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", v);
    std::string c = a + buffer;
    benchmark::DoNotOptimize(c.data());
  }
}

// A mix of number kinds: integers, fractions, small and large magnitudes.
const double kValues[] = {0,      0.5,        -0.25,         100,     1.0 / 3.0, 3.141592653589793,
                          0.0001, 1234567890, 12345678901.0, 0.00001, -42.125,   7};
constexpr int kValueCount = sizeof kValues / sizeof kValues[0];
// Rounds of the value list in a batch.
constexpr int kValueRounds = 100;

void FormatDouble_RtString() {
  for (int r = 0; r < kValueRounds; ++r) {
    for (double v : kValues) {
      RtString s = RtString::FromDouble(v);
      benchmark::DoNotOptimize(s.Data());
    }
  }
}

void FormatDouble_Snprintf() {
  for (int r = 0; r < kValueRounds; ++r) {
    for (double v : kValues) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.10g", v);
      std::string s(buffer);
      benchmark::DoNotOptimize(s.data());
    }
  }
}

// Formatting into an existing string: no allocation on either side.
void AssignDouble_RtString() {
  static RtString s;
  for (int r = 0; r < kValueRounds; ++r) {
    for (double v : kValues) {
      s.AssignDouble(v);
      benchmark::DoNotOptimize(s.Data());
    }
  }
}

void AssignDouble_SnprintfBuffer() {
  static char buffer[32];
  for (int r = 0; r < kValueRounds; ++r) {
    for (double v : kValues) {
      std::snprintf(buffer, sizeof buffer, "%.10g", v);
      benchmark::DoNotOptimize(buffer);
    }
  }
}

void FormatInt_RtString() {
  static int32_t v = 0;
  for (int i = 0; i < kBatch; ++i) {
    RtString s = RtString::FromInt(v);
    benchmark::DoNotOptimize(s.Data());
    v += 7919;
  }
}

void FormatInt_Snprintf() {
  static int32_t v = 0;
  for (int i = 0; i < kBatch; ++i) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", v);
    std::string s(buffer);
    benchmark::DoNotOptimize(s.data());
    v += 7919;
  }
}

}  // namespace

ZT_BENCH_MAIN_WITH_RATIOS({
    {"Append", "append 1,000 chunks / std::string", Append_RtString, Append_StdString, 1.0},
    {"AppendWords", "append 1,000 words of varied length / std::string", AppendWords_RtString,
     AppendWords_StdString, 1.0},
    {"Concat", "concatenation / std::string", Concat_RtString, Concat_StdString},
    {"ConcatNumber", "string + number / snprintf + std::string", ConcatNumber_RtString,
     ConcatNumber_StdStringSnprintf},
    {"FormatDouble", "number text / snprintf + std::string", FormatDouble_RtString,
     FormatDouble_Snprintf},
    {"AssignDouble", "number text in place / snprintf", AssignDouble_RtString,
     AssignDouble_SnprintfBuffer},
    {"FormatInt", "integer text / snprintf + std::string", FormatInt_RtString, FormatInt_Snprintf},
})
