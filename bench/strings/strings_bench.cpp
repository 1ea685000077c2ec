// RtString against std::string and snprintf doing the same work: appending many short chunks
// to one string, concatenating two strings or a string and a number into a new one, and
// turning numbers into text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "runtime/core/rt_string.h"
#include "runtime/core/string_operators.h"

namespace {

constexpr int kChunks = 1000;
const char kChunk[] = "chunk";

void BM_Append_RtString(benchmark::State& state) {
  for (auto _ : state) {
    RtString s;
    for (int i = 0; i < kChunks; ++i) s.AppendCString(kChunk);
    benchmark::DoNotOptimize(s.Data());
  }
  state.SetItemsProcessed(state.iterations() * kChunks);
}
BENCHMARK(BM_Append_RtString);

void BM_Append_StdString(benchmark::State& state) {
  for (auto _ : state) {
    std::string s;
    for (int i = 0; i < kChunks; ++i) s.append(kChunk);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations() * kChunks);
}
BENCHMARK(BM_Append_StdString);

void BM_Concat_RtString(benchmark::State& state) {
  RtString a("Hello, ");
  RtString b("world of the launcher");
  for (auto _ : state) {
    RtString c = concat_string_string(a, b);
    benchmark::DoNotOptimize(c.Data());
  }
}
BENCHMARK(BM_Concat_RtString);

void BM_Concat_StdString(benchmark::State& state) {
  std::string a("Hello, ");
  std::string b("world of the launcher");
  for (auto _ : state) {
    std::string c = a + b;
    benchmark::DoNotOptimize(c.data());
  }
}
BENCHMARK(BM_Concat_StdString);

void BM_ConcatNumber_RtString(benchmark::State& state) {
  RtString a("score ");
  double v = 1234.5678;
  for (auto _ : state) {
    RtString c = concat_string_double(a, v);
    benchmark::DoNotOptimize(c.Data());
  }
}
BENCHMARK(BM_ConcatNumber_RtString);

void BM_ConcatNumber_StdStringSnprintf(benchmark::State& state) {
  std::string a("score ");
  double v = 1234.5678;
  for (auto _ : state) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", v);
    std::string c = a + buffer;
    benchmark::DoNotOptimize(c.data());
  }
}
BENCHMARK(BM_ConcatNumber_StdStringSnprintf);

// A mix of number kinds: integers, fractions, small and large magnitudes.
const double kValues[] = {0, 0.5, -0.25, 100, 1.0 / 3.0, 3.141592653589793, 0.0001,
                          1234567890, 12345678901.0, 0.00001, -42.125, 7};
constexpr int kValueCount = sizeof kValues / sizeof kValues[0];

void BM_FormatDouble_RtString(benchmark::State& state) {
  for (auto _ : state) {
    for (double v : kValues) {
      RtString s = RtString::FromDouble(v);
      benchmark::DoNotOptimize(s.Data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kValueCount);
}
BENCHMARK(BM_FormatDouble_RtString);

void BM_FormatDouble_Snprintf(benchmark::State& state) {
  for (auto _ : state) {
    for (double v : kValues) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.10g", v);
      std::string s(buffer);
      benchmark::DoNotOptimize(s.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kValueCount);
}
BENCHMARK(BM_FormatDouble_Snprintf);

// Formatting into an existing string: no allocation on either side.
void BM_AssignDouble_RtString(benchmark::State& state) {
  RtString s;
  for (auto _ : state) {
    for (double v : kValues) {
      s.AssignDouble(v);
      benchmark::DoNotOptimize(s.Data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kValueCount);
}
BENCHMARK(BM_AssignDouble_RtString);

void BM_AssignDouble_SnprintfBuffer(benchmark::State& state) {
  char buffer[32];
  for (auto _ : state) {
    for (double v : kValues) {
      std::snprintf(buffer, sizeof buffer, "%.10g", v);
      benchmark::DoNotOptimize(buffer);
    }
  }
  state.SetItemsProcessed(state.iterations() * kValueCount);
}
BENCHMARK(BM_AssignDouble_SnprintfBuffer);

void BM_FormatInt_RtString(benchmark::State& state) {
  int32_t v = 0;
  for (auto _ : state) {
    RtString s = RtString::FromInt(v);
    benchmark::DoNotOptimize(s.Data());
    v += 7919;
  }
}
BENCHMARK(BM_FormatInt_RtString);

void BM_FormatInt_Snprintf(benchmark::State& state) {
  int32_t v = 0;
  for (auto _ : state) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", v);
    std::string s(buffer);
    benchmark::DoNotOptimize(s.data());
    v += 7919;
  }
}
BENCHMARK(BM_FormatInt_Snprintf);

}  // namespace

BENCHMARK_MAIN();
