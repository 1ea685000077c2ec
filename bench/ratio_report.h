// The one way the benchmarks compare our code with a reference: in alternating rounds of one
// run, on process CPU time.
//
// A comparison has our side and one or more references. Each side is one unit of work run in
// this process (timed here on the process's CPU time), or a burst function of its own for work
// done in another process (which then reports that process's CPU time). Every side is first
// warmed up and its burst sized to about kBurstSeconds of CPU time (or given a fixed number of
// units); then, in each round, every side runs one burst, moments apart under the same load,
// with the order turned every round. Before the rounds the process is pinned to one CPU
// (bench/one_cpu.h), and with it every process it starts afterwards, so that both sides run on
// the same CPU. A round's ratio is our CPU time a unit over the reference's; the verdict
// is the median of the rounds' ratios, printed with their quartiles and range. Every ratio
// points the same way: below 1.00x ours is faster.
//
// A comparison is one Google Benchmark (its name matches --benchmark_filter; its iterations are
// the rounds and its time our CPU time a unit). After the run, a header line, the line that
// says which CPU both sides ran on, and one line per reference:
//   ratio LABEL  MEDIANx  quartiles Q1-Q3x  range MIN-MAXx  a unit OURS / REFERENCE  [real ...]
//         [faults ...]  [check]  [NOT COMPARABLE | goal <= Gx: met | MISSED]
// or, when a side failed, `ratio LABEL FAILED: REASON` (the binary then ends with status 1).
// A comparison filtered out prints nothing. Use ZT_BENCH_MAIN_WITH_RATIOS in place of
// BENCHMARK_MAIN.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "bench/one_cpu.h"
#include "bench/process_cpu_time.h"

namespace bench_ratio {

// CPU time a burst is sized to, CPU time a side runs before the rounds, rounds of a comparison.
constexpr double kBurstSeconds = 0.01;
constexpr double kWarmUpSeconds = 0.1;
constexpr int kRounds = 21;

// What one burst of a side took.
struct Burst {
  double cpu_seconds = 0;   // CPU time of the process that did the work
  double real_seconds = 0;  // time on the monotonic clock
  double page_faults = 0;   // page faults of that process
  bool ok = true;           // false: the side failed, and the comparison with it
};

// Runs `units` units of a side's work as one burst and measures it.
using BurstFunction = std::function<Burst(int64_t units)>;

// A burst function for a unit of work done in this process.
inline BurstFunction in_process(std::function<void()> unit) {
  return [unit](int64_t units) {
    Burst b;
    const double faults = process_page_faults();
    const double cpu = process_cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < units; ++i) unit();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    b.cpu_seconds = process_cpu_seconds() - cpu;
    b.real_seconds = took.count();
    b.page_faults = process_page_faults() - faults;
    return b;
  };
}

// A side: a unit of work in this process (callable as void()) or a burst function (callable
// as Burst(int64_t)).
struct Side {
  template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Side>>>
  Side(F f) {  // NOLINT: converting on purpose, so that a list of comparisons reads plainly
    if constexpr (std::is_invocable_r_v<Burst, F, int64_t>) {
      burst = std::move(f);
    } else {
      burst = in_process(std::function<void()>(std::move(f)));
    }
  }
  BurstFunction burst;
};

// One reference of a comparison: the label of its ratio line, a short name for the benchmark's
// counters, the side, and the largest median ratio that meets the goal (0: no goal).
struct Reference {
  std::string label;
  std::string name;
  Side side;
  double goal = 0;
};

// A look at the two sides' results after the rounds, for the ratio line: a text, and whether
// the sides did comparable work at all (when not, the ratio means nothing and the run fails).
struct Check {
  bool comparable = true;
  std::string text;
};

class Comparison;

// The settings and the results of one comparison, shared by every copy of its Comparison and by
// the benchmark that Register() hands to Google Benchmark, so that the benchmark stays valid
// however the comparisons are copied or moved (a vector of them that grows) and the results it
// leaves are those that Report() prints.
class ComparisonState {
 public:
  ComparisonState(std::string name, Side ours, std::vector<Reference> references)
      : name_(std::move(name)), ours_(std::move(ours)), references_(std::move(references)) {}

  // The ratio lines of the run (none when it did not run); false when a side failed, no ratio
  // could be formed, or a check found the sides' work not comparable.
  bool Report() const {
    bool comparable = true;
    for (size_t r = 0; r < results_.size(); ++r) {
      const Result& result = results_[r];
      const Reference& ref = references_[r];
      if (!failure_.empty() || result.cpu_ratios.empty()) {
        std::printf("ratio %-50s FAILED: %s\n", ref.label.c_str(),
                    failure_.empty() ? "no CPU time measured on the reference" : failure_.c_str());
        comparable = false;
        continue;
      }
      const Spread cpu = spread(result.cpu_ratios);
      std::printf("ratio %-50s %6.2fx  quartiles %.2f-%.2fx  range %.2f-%.2fx  %s %s / %s",
                  ref.label.c_str(), cpu.median, cpu.q1, cpu.q3, cpu.min, cpu.max,
                  unit_name_.c_str(), time_text(median(result.ours_cpu)).c_str(),
                  time_text(median(result.reference_cpu)).c_str());
      if (real_time_) {
        std::printf("  real %.2fx: %s / %s", spread(result.real_ratios).median,
                    time_text(median(result.ours_real)).c_str(),
                    time_text(median(result.reference_real)).c_str());
      }
      if (page_faults_) {
        std::printf("  faults %.0f / %.0f", median(result.ours_faults),
                    median(result.reference_faults));
      }
      if (!result.check.text.empty()) std::printf("  %s", result.check.text.c_str());
      if (!result.check.comparable) {
        comparable = false;
        std::printf("  NOT COMPARABLE");
      } else if (ref.goal > 0) {
        std::printf("  goal <= %.2fx: %s", ref.goal, cpu.median <= ref.goal ? "met" : "MISSED");
      }
      std::printf("\n");
    }
    return comparable;
  }

  // Whether the benchmark was selected and run (whatever came of it).
  bool Ran() const { return ran_; }

 private:
  friend class Comparison;

  struct Result {
    std::vector<double> cpu_ratios, real_ratios;
    std::vector<double> ours_cpu, reference_cpu, ours_real, reference_real;
    std::vector<double> ours_faults, reference_faults;
    Check check;
  };
  struct Spread {
    double median = 0, q1 = 0, q3 = 0, min = 0, max = 0;
  };

  // The value at fraction p of the sorted values, between neighbours.
  static double quantile(const std::vector<double>& sorted, double p) {
    const double at = p * static_cast<double>(sorted.size() - 1);
    const size_t low = static_cast<size_t>(at);
    const size_t high = std::min(low + 1, sorted.size() - 1);
    return sorted[low] + (sorted[high] - sorted[low]) * (at - static_cast<double>(low));
  }
  static double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return quantile(values, 0.5);
  }
  static Spread spread(std::vector<double> values) {
    Spread s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    s.median = quantile(values, 0.5);
    s.q1 = quantile(values, 0.25);
    s.q3 = quantile(values, 0.75);
    s.min = values.front();
    s.max = values.back();
    return s;
  }
  static std::string time_text(double seconds) {
    char text[32];
    if (seconds >= 1) {
      std::snprintf(text, sizeof text, "%.3g s", seconds);
    } else if (seconds >= 1e-3) {
      std::snprintf(text, sizeof text, "%.3g ms", seconds * 1e3);
    } else if (seconds >= 1e-6) {
      std::snprintf(text, sizeof text, "%.3g us", seconds * 1e6);
    } else {
      std::snprintf(text, sizeof text, "%.3g ns", seconds * 1e9);
    }
    return text;
  }

  // Units for a burst of the side of about kBurstSeconds of CPU time (or the fixed number),
  // after bursts that warm the side up: a first unit, then bursts that grow until one takes
  // about kBurstSeconds, for kWarmUpSeconds in all (the first units of a side can pay for
  // memory and tables made on first use); with a fixed number, one burst of it, so that every
  // side has done the same units when the rounds begin. 0 when the side failed.
  int64_t size_burst(const Side& side) const {
    if (!side.burst(1).ok) return 0;
    if (units_ > 0) return side.burst(units_).ok ? units_ : 0;
    int64_t n = 1;
    double spent = 0;
    for (;;) {
      const Burst b = side.burst(n);
      if (!b.ok) return 0;
      spent += b.cpu_seconds;
      if (b.cpu_seconds >= kBurstSeconds / 2 || n >= (int64_t{1} << 30)) {
        const double per_unit = b.cpu_seconds / static_cast<double>(n);
        n = std::max<int64_t>(1, std::llround(kBurstSeconds / std::max(per_unit, 1e-12)));
        if (spent >= kWarmUpSeconds || n >= (int64_t{1} << 30)) return n;
        continue;
      }
      const double grow = b.cpu_seconds > 0 ? kBurstSeconds / b.cpu_seconds : 100.0;
      n = static_cast<int64_t>(std::ceil(static_cast<double>(n) * std::clamp(grow, 2.0, 100.0)));
    }
  }

  void Run(benchmark::State& state) {
    ran_ = true;
    failure_.clear();
    results_.assign(references_.size(), Result());
    const int64_t ours_units = size_burst(ours_);
    std::vector<int64_t> units;
    for (const Reference& ref : references_) units.push_back(size_burst(ref.side));
    if (ours_units == 0 || std::count(units.begin(), units.end(), 0) > 0) {
      failure_ = "a side failed before the rounds";
      state.SkipWithError(failure_.c_str());
      return;
    }
    std::vector<Burst> theirs(references_.size());
    int round = 0;
    for (auto _ : state) {
      Burst ours;
      // Even rounds start with ours, odd ones end with it.
      if (round % 2 == 0) ours = ours_.burst(ours_units);
      for (size_t r = 0; r < references_.size(); ++r) {
        theirs[r] = references_[r].side.burst(units[r]);
      }
      if (round % 2 != 0) ours = ours_.burst(ours_units);
      ++round;
      const bool ok =
          ours.ok && std::all_of(theirs.begin(), theirs.end(), [](const Burst& b) { return b.ok; });
      if (!ok) {
        failure_ = "a side failed in round " + std::to_string(round);
        state.SkipWithError(failure_.c_str());
        return;
      }
      const double n = static_cast<double>(ours_units);
      for (size_t r = 0; r < references_.size(); ++r) {
        Result& result = results_[r];
        const double m = static_cast<double>(units[r]);
        result.ours_cpu.push_back(ours.cpu_seconds / n);
        result.reference_cpu.push_back(theirs[r].cpu_seconds / m);
        result.ours_real.push_back(ours.real_seconds / n);
        result.reference_real.push_back(theirs[r].real_seconds / m);
        result.ours_faults.push_back(ours.page_faults / n);
        result.reference_faults.push_back(theirs[r].page_faults / m);
        if (theirs[r].cpu_seconds > 0) {
          result.cpu_ratios.push_back((ours.cpu_seconds / n) / (theirs[r].cpu_seconds / m));
        }
        if (theirs[r].real_seconds > 0) {
          result.real_ratios.push_back((ours.real_seconds / n) / (theirs[r].real_seconds / m));
        }
      }
      state.SetIterationTime(ours.cpu_seconds / n);
    }
    for (size_t r = 0; r < references_.size(); ++r) {
      Result& result = results_[r];
      if (check_) result.check = check_(r);
      const std::string& name = references_[r].name;
      state.counters[name + "/unit"] = median(result.reference_cpu);
      state.counters[name + " ratio"] = spread(result.cpu_ratios).median;
    }
  }

  std::string name_;
  Side ours_;
  std::vector<Reference> references_;
  int rounds_ = kRounds;
  int64_t units_ = 0;
  std::string unit_name_ = "a unit";
  bool real_time_ = false;
  bool page_faults_ = false;
  std::function<Check(size_t)> check_;
  benchmark::TimeUnit time_unit_ = benchmark::kMicrosecond;
  std::vector<Result> results_;
  bool ran_ = false;
  std::string failure_;
};

// A comparison to run: a handle on its shared state (copies share it).
class Comparison {
 public:
  Comparison(std::string name, std::string label, Side ours, Side reference, double goal = 0)
      : state_(std::make_shared<ComparisonState>(
            std::move(name), std::move(ours),
            std::vector<Reference>{{std::move(label), "ref", std::move(reference), goal}})) {}
  Comparison(std::string name, Side ours, std::vector<Reference> references)
      : state_(std::make_shared<ComparisonState>(std::move(name), std::move(ours),
                                                 std::move(references))) {}

  Comparison& Rounds(int n) {
    state_->rounds_ = n;
    return *this;
  }
  // Units in every side's burst, instead of bursts sized to kBurstSeconds.
  Comparison& Units(int64_t n) {
    state_->units_ = n;
    return *this;
  }
  // The name of a unit in the line ("a frame", "a start"); "a unit" by default.
  Comparison& UnitName(std::string text) {
    state_->unit_name_ = std::move(text);
    return *this;
  }
  // Also the median ratio of the rounds' real times.
  Comparison& RealTime() {
    state_->real_time_ = true;
    return *this;
  }
  // Also each side's page faults a unit (medians over the rounds).
  Comparison& PageFaults() {
    state_->page_faults_ = true;
    return *this;
  }
  // The look at the results after the rounds, for each reference (by its index).
  Comparison& CheckWith(std::function<Check(size_t reference)> check) {
    state_->check_ = std::move(check);
    return *this;
  }
  Comparison& TimeUnit(benchmark::TimeUnit unit) {
    state_->time_unit_ = unit;
    return *this;
  }

  // Hands the comparison to Google Benchmark; the benchmark keeps the state alive itself.
  void Register() const {
    std::shared_ptr<ComparisonState> state = state_;
    benchmark::RegisterBenchmark(state->name_.c_str(),
                                 [state](benchmark::State& run) { state->Run(run); })
        ->Iterations(state->rounds_)
        ->UseManualTime()
        ->Unit(state->time_unit_);
  }

  // The ratio lines of the run (none when it did not run); false when a side failed, no ratio
  // could be formed, or a check found the sides' work not comparable.
  bool Report() const { return state_->Report(); }

  // Whether the benchmark was selected and run (whatever came of it).
  bool Ran() const { return state_->Ran(); }

 private:
  std::shared_ptr<ComparisonState> state_;
};

// Registers the comparisons, pins the process to one CPU, runs the benchmarks the command line
// selects, then prints the ratio lines under one header line and the pinning's line (after what
// `describe` prints, when given). Returns 1 when a comparison failed or a check found work not
// comparable.
inline int Main(int argc, char** argv, const std::vector<Comparison>& comparisons,
                const std::function<void()>& describe = nullptr) {
  for (const Comparison& c : comparisons) c.Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::string pinning = pin_to_one_cpu();
  benchmark::RunSpecifiedBenchmarks();
  bool comparable = true;
  bool header = false;
  for (const Comparison& c : comparisons) {
    if (!c.Ran()) continue;
    if (!header) {
      if (describe) describe();
      std::printf(
          "\nratios: our CPU time / the reference's (below 1.00x ours is faster), the median "
          "over alternating rounds of one round's ratio, with its quartiles and range\n");
      std::printf("%s\n", pinning.c_str());
      header = true;
    }
    comparable = c.Report() && comparable;
  }
  std::fflush(stdout);
  benchmark::Shutdown();
  return comparable ? 0 : 1;
}

}  // namespace bench_ratio

// main: registers the comparisons (a braced list of bench_ratio::Comparison), runs the
// benchmarks, then prints the ratio lines.
#define ZT_BENCH_MAIN_WITH_RATIOS(...)                                     \
  int main(int argc, char** argv) {                                        \
    static std::vector<bench_ratio::Comparison> comparisons = __VA_ARGS__; \
    return bench_ratio::Main(argc, argv, comparisons);                     \
  }
