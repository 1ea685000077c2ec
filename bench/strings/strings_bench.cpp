// RtString against std::string and snprintf doing the same work: appending many short chunks
// (one literal, or words whose lengths are known only when they are read) to one string,
// concatenating two strings or a string and a number into a new one, and turning numbers into
// text. Each iteration does a batch of the work and is timed in process CPU time; after the
// report, each RtString figure's ratio to its reference in this run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/process_cpu_time.h"
#include "bench/ratio_report.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/string_operators.h"

namespace {

constexpr int kChunks = 1000;
const char kChunk[] = "chunk";
// Operations per iteration of the short benchmarks.
constexpr int kBatch = 1000;

void BM_Append_RtString(benchmark::State& state) {
  for (auto _ : state) {
    ProcessCpuIteration timing(state);
    RtString s;
    for (int i = 0; i < kChunks; ++i) s.AppendCString(kChunk);
    benchmark::DoNotOptimize(s.Data());
  }
  state.SetItemsProcessed(state.iterations() * kChunks);
}
BENCHMARK(BM_Append_RtString)->UseManualTime();

void BM_Append_StdString(benchmark::State& state) {
  for (auto _ : state) {
    ProcessCpuIteration timing(state);
    std::string s;
    for (int i = 0; i < kChunks; ++i) s.append(kChunk);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations() * kChunks);
}
BENCHMARK(BM_Append_StdString)->UseManualTime();

// Words of different lengths, so that neither side knows a length before it runs.
const char* const kWords[] = {"a",      "launcher", "of", "the",    "handheld",
                              "starts", "programs", "by", "button", "engine"};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

void BM_AppendWords_RtString(benchmark::State& state) {
  for (auto _ : state) {
    ProcessCpuIteration timing(state);
    RtString s;
    for (int i = 0; i < kChunks; ++i) {
      const char* word = kWords[i % kWordCount];
      benchmark::DoNotOptimize(word);
      s.AppendCString(word);
    }
    benchmark::DoNotOptimize(s.Data());
  }
  state.SetItemsProcessed(state.iterations() * kChunks);
}
BENCHMARK(BM_AppendWords_RtString)->UseManualTime();

void BM_AppendWords_StdString(benchmark::State& state) {
  for (auto _ : state) {
    ProcessCpuIteration timing(state);
    std::string s;
    for (int i = 0; i < kChunks; ++i) {
      const char* word = kWords[i % kWordCount];
      benchmark::DoNotOptimize(word);
      s.append(word);
    }
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations() * kChunks);
}
BENCHMARK(BM_AppendWords_StdString)->UseManualTime();

void BM_Concat_RtString(benchmark::State& state) {
  RtString a("Hello, ");
  RtString b("world of the launcher");
  for (auto _ : state) {
    ProcessCpuIteration timing(state);
    for (int i = 0; i < kBatch; ++i) {
      RtString c = concat_string_string(a, b);
      benchmark::DoNotOptimize(c.Data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Concat_RtString)->UseManualTime();

void BM_Concat_StdString(benchmark::State& state) {
  std::string a("Hello, ");
  std::string b("world of the launcher");
  for (auto _ : state) {
    ProcessCpuIteration timing(state);
    for (int i = 0; i < kBatch; ++i) {
      std::string c = a + b;
      benchmark::DoNotOptimize(c.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Concat_StdString)->UseManualTime();

void BM_ConcatNumber_RtString(benchmark::State& state) {
  RtString a("score ");
  double v = 1234.5678;
  for (auto _ : state) {
    ProcessCpuIteration timing(state);
    for (int i = 0; i < kBatch; ++i) {
      RtString c = concat_string_double(a, v);
      benchmark::DoNotOptimize(c.Data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_ConcatNumber_RtString)->UseManualTime();

void BM_ConcatNumber_StdStringSnprintf(benchmark::State& state) {
  std::string a("score ");
  double v = 1234.5678;
  for (auto _ : state) {
    ProcessCpuIteration timing(state);
    for (int i = 0; i < kBatch; ++i) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.10g", v);
      std::string c = a + buffer;
      benchmark::DoNotOptimize(c.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_ConcatNumber_StdStringSnprintf)->UseManualTime();

// A mix of number kinds: integers, fractions, small and large magnitudes.
const double kValues[] = {0,      0.5,        -0.25,         100,     1.0 / 3.0, 3.141592653589793,
                          0.0001, 1234567890, 12345678901.0, 0.00001, -42.125,   7};
constexpr int kValueCount = sizeof kValues / sizeof kValues[0];
// Rounds of the value list per iteration.
constexpr int kValueRounds = 100;

void BM_FormatDouble_RtString(benchmark::State& state) {
  for (auto _ : state) {
    ProcessCpuIteration timing(state);
    for (int r = 0; r < kValueRounds; ++r) {
      for (double v : kValues) {
        RtString s = RtString::FromDouble(v);
        benchmark::DoNotOptimize(s.Data());
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kValueRounds * kValueCount);
}
BENCHMARK(BM_FormatDouble_RtString)->UseManualTime();

void BM_FormatDouble_Snprintf(benchmark::State& state) {
  for (auto _ : state) {
    ProcessCpuIteration timing(state);
    for (int r = 0; r < kValueRounds; ++r) {
      for (double v : kValues) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.10g", v);
        std::string s(buffer);
        benchmark::DoNotOptimize(s.data());
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kValueRounds * kValueCount);
}
BENCHMARK(BM_FormatDouble_Snprintf)->UseManualTime();

// Formatting into an existing string: no allocation on either side.
void BM_AssignDouble_RtString(benchmark::State& state) {
  RtString s;
  for (auto _ : state) {
    ProcessCpuIteration timing(state);
    for (int r = 0; r < kValueRounds; ++r) {
      for (double v : kValues) {
        s.AssignDouble(v);
        benchmark::DoNotOptimize(s.Data());
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kValueRounds * kValueCount);
}
BENCHMARK(BM_AssignDouble_RtString)->UseManualTime();

void BM_AssignDouble_SnprintfBuffer(benchmark::State& state) {
  char buffer[32];
  for (auto _ : state) {
    ProcessCpuIteration timing(state);
    for (int r = 0; r < kValueRounds; ++r) {
      for (double v : kValues) {
        std::snprintf(buffer, sizeof buffer, "%.10g", v);
        benchmark::DoNotOptimize(buffer);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kValueRounds * kValueCount);
}
BENCHMARK(BM_AssignDouble_SnprintfBuffer)->UseManualTime();

void BM_FormatInt_RtString(benchmark::State& state) {
  int32_t v = 0;
  for (auto _ : state) {
    ProcessCpuIteration timing(state);
    for (int i = 0; i < kBatch; ++i) {
      RtString s = RtString::FromInt(v);
      benchmark::DoNotOptimize(s.Data());
      v += 7919;
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_FormatInt_RtString)->UseManualTime();

void BM_FormatInt_Snprintf(benchmark::State& state) {
  int32_t v = 0;
  for (auto _ : state) {
    ProcessCpuIteration timing(state);
    for (int i = 0; i < kBatch; ++i) {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "%d", v);
      std::string s(buffer);
      benchmark::DoNotOptimize(s.data());
      v += 7919;
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_FormatInt_Snprintf)->UseManualTime();

}  // namespace

ZT_BENCH_MAIN_WITH_RATIOS({
    {"append 1,000 chunks / std::string", "BM_Append_RtString/manual_time",
     "BM_Append_StdString/manual_time", 1.0},
    {"append 1,000 words of varied length / std::string", "BM_AppendWords_RtString/manual_time",
     "BM_AppendWords_StdString/manual_time", 1.0},
    {"concatenation / std::string", "BM_Concat_RtString/manual_time",
     "BM_Concat_StdString/manual_time", 0},
    {"string + number / snprintf + std::string", "BM_ConcatNumber_RtString/manual_time",
     "BM_ConcatNumber_StdStringSnprintf/manual_time", 0},
    {"number text / snprintf + std::string", "BM_FormatDouble_RtString/manual_time",
     "BM_FormatDouble_Snprintf/manual_time", 0},
    {"number text in place / snprintf", "BM_AssignDouble_RtString/manual_time",
     "BM_AssignDouble_SnprintfBuffer/manual_time", 0},
    {"integer text / snprintf + std::string", "BM_FormatInt_RtString/manual_time",
     "BM_FormatInt_Snprintf/manual_time", 0},
})
