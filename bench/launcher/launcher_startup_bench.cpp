// Time from process start to the hand-over: the real `lumenta` started in a folder whose
// lumenta.ini names a probe as its "none" program, from just before the fork up to the probe's
// first instruction (its monotonic clock reading), with instant and with timed vertical sync.
// The reference, in the same alternating rounds (bench/ratio_report.h): a minimal program on
// SDL 1.2 and SDL_mixer (startup_reference.cpp) that opens and closes the audio as the engine
// does and starts the same probe after the two frame periods that the launcher's start waits
// for, reading the clock in a loop as the launcher's frame pacing does (its first frame is
// shown at once, the "Loading..." frame and the title frame each a period later). The
// launcher's frame pacing waits so in either vertical-sync mode, so the reference does the same
// against both.
//
// The verdict is the CPU time of each started process (the program and then the probe it
// became), beside it the real time to the probe and the page faults of the process, all medians
// of the rounds. The probe started alone is measured as well, for the share of the probe.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/ratio_report.h"
#include "tests/support/process_runner.h"

namespace {

// The launcher's start may take at most this many times the reference's CPU time.
constexpr double kGoal = 1.2;

int64_t now_ns() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// One start of the program in its folder with the environment given, until the probe that it
// starts has written its first clock reading to time_file (not ok when the probe never ran).
bench_ratio::Burst run_until_probe(const std::vector<std::string>& argv, const std::string& folder,
                                   const std::vector<std::string>& env,
                                   const std::string& time_file) {
  unlink(time_file.c_str());
  bench_ratio::Burst result;
  result.ok = false;
  const int64_t start = now_ns();
  const pid_t child = fork();
  if (child == 0) {
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::vector<std::string> entries = env;
    std::vector<char*> envp;
    for (auto& entry : entries) envp.push_back(&entry[0]);
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> arg_pointers;
    for (auto& arg : args) arg_pointers.push_back(&arg[0]);
    arg_pointers.push_back(nullptr);
    execve(arg_pointers[0], arg_pointers.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return result;
  const std::string text = read_file(time_file);
  if (text.empty()) return result;
  result.ok = true;
  result.real_seconds = static_cast<double>(std::strtoll(text.c_str(), nullptr, 10) - start) / 1e9;
  result.page_faults = static_cast<double>(usage.ru_minflt + usage.ru_majflt);
  result.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return result;
}

// A folder with the launcher, its lumenta.ini, the probe and the reference program, made at
// the first use and kept for the run.
struct StartFolder {
  TempFolder dir;
  StartFolder() {
    copy_file(LUMENTA_BINARY, dir.at("lumenta"));
    copy_file(PROBE_BINARY, dir.at("probe"));
    copy_file(REFERENCE_BINARY, dir.at("reference"));
    write_file(dir.at("lumenta.ini"), "[button]\nnone = ./probe\n");
  }
};

StartFolder& folder() {
  static StartFolder f;
  return f;
}

// Bursts of starts of the program (argv[0] relative to the folder) with the environment given
// (where "FOLDER/" begins a value, it stands for the folder), each timed to the probe.
bench_ratio::BurstFunction starts(std::vector<std::string> argv, std::vector<std::string> env) {
  return [argv, env](int64_t count) {
    StartFolder& f = folder();
    const std::string time_file = f.dir.at("probe.time");
    std::vector<std::string> full_argv = argv;
    full_argv[0] = f.dir.at(argv[0]);
    std::vector<std::string> full_env;
    for (const std::string& entry : env) {
      const size_t at = entry.find("=FOLDER/");
      full_env.push_back(at == std::string::npos
                             ? entry
                             : entry.substr(0, at + 1) + f.dir.at(entry.substr(at + 8)));
    }
    full_env.push_back("PROBE_TIME=" + time_file);
    bench_ratio::Burst total;
    for (int64_t i = 0; i < count; ++i) {
      const bench_ratio::Burst b = run_until_probe(full_argv, f.dir.path(), full_env, time_file);
      if (!b.ok) return b;
      total.cpu_seconds += b.cpu_seconds;
      total.real_seconds += b.real_seconds;
      total.page_faults += b.page_faults;
    }
    return total;
  };
}

// The launcher against the reference, with the vertical sync given; the reference waits the
// launcher's two frame periods.
bench_ratio::Comparison hand_over(const char* vsync) {
  const std::string mode = vsync;
  return bench_ratio::Comparison(
             "HandOver/" + mode, "start to hand-over, " + mode + " vsync / SDL + SDL_mixer",
             starts({"lumenta"},
                    {"_=FOLDER/lumenta", "GP2X_VSYNC=" + mode, "SDL_AUDIODRIVER=dummy"}),
             starts({"reference", "2", "./probe"}, {"SDL_AUDIODRIVER=dummy"}), kGoal)
      .Units(1)
      .UnitName("a start")
      .RealTime()
      .PageFaults()
      .TimeUnit(benchmark::kMillisecond);
}

// The probe started alone: median milliseconds to its first reading, and of its CPU time.
void BM_ProbeAlone(benchmark::State& state) {
  const bench_ratio::BurstFunction probe = starts({"probe"}, {});
  std::vector<double> real_ms, cpu_ms;
  for (auto _ : state) {
    const bench_ratio::Burst b = probe(1);
    if (!b.ok) {
      state.SkipWithError("the probe was not started");
      return;
    }
    state.SetIterationTime(b.real_seconds);
    real_ms.push_back(b.real_seconds * 1e3);
    cpu_ms.push_back(b.cpu_seconds * 1e3);
  }
  std::sort(real_ms.begin(), real_ms.end());
  std::sort(cpu_ms.begin(), cpu_ms.end());
  state.counters["median_ms"] = real_ms[real_ms.size() / 2];
  state.counters["cpu_median_ms"] = cpu_ms[cpu_ms.size() / 2];
}
BENCHMARK(BM_ProbeAlone)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_ratio::kRounds);

}  // namespace

int main(int argc, char** argv) {
  static std::vector<bench_ratio::Comparison> comparisons = {hand_over("instant"),
                                                             hand_over("timed")};
  return bench_ratio::Main(argc, argv, comparisons);
}
