// Time from process start to the hand-over: the real `lumenta` started in a folder whose
// lumenta.ini names a probe as its "none" program, measured from just before the fork up to the
// probe's first instruction (its monotonic clock reading), with instant and with timed vertical
// sync. Against it: the least the start can take, the three frames that engine start (two) and
// the launcher (one) present at 60 frames per second; beside it, the start of the probe alone.
// Each figure is the median of its runs. Counters: the page faults and the CPU time of the
// process (the launcher and then the probe it became), medians too.
//
// After the report, one line per mode: the ratio to the floor and whether it meets the goal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/support/process_runner.h"

namespace {

// Frames presented before the hand-over: engine start's first frame and its "Loading..."
// frame step, then the launcher's title frame step.
constexpr double kFramesBeforeHandOver = 3.0;
constexpr double kFloorMs = kFramesBeforeHandOver * 1000.0 / 60.0;
// The start may take at most this many times the floor.
constexpr double kGoal = 1.2;
constexpr int kRuns = 21;

int64_t now_ns() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// One start: milliseconds to the probe's first reading (negative when it never ran), and the
// process's page faults and CPU milliseconds.
struct Start {
  double ms = -1.0;
  double faults = 0.0;
  double cpu_ms = 0.0;
};

Start run_until_probe(const std::string& program, const std::string& folder,
                      const std::vector<std::string>& env, const std::string& time_file) {
  unlink(time_file.c_str());
  Start result;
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
    std::string path = program;
    char* argv[] = {&path[0], nullptr};
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return result;
  const std::string text = read_file(time_file);
  if (text.empty()) return result;
  result.ms = static_cast<double>(std::strtoll(text.c_str(), nullptr, 10) - start) / 1e6;
  result.faults = static_cast<double>(usage.ru_minflt + usage.ru_majflt);
  result.cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                  (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  return result;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Median milliseconds of each benchmark run, by label, for the lines after the report.
std::map<std::string, double>& medians() {
  static std::map<std::string, double> m;
  return m;
}

// Starts program kRuns times; the manual time of each iteration is its time to the probe.
void measure(benchmark::State& state, const std::string& label, const std::string& program,
             const std::string& folder, const std::vector<std::string>& env,
             const std::string& time_file) {
  std::vector<double> ms, faults, cpu;
  for (auto _ : state) {
    const Start s = run_until_probe(program, folder, env, time_file);
    if (s.ms < 0) {
      state.SkipWithError("the probe was not started");
      return;
    }
    state.SetIterationTime(s.ms / 1e3);
    ms.push_back(s.ms);
    faults.push_back(s.faults);
    cpu.push_back(s.cpu_ms);
  }
  const double m = median(ms);
  medians()[label] = m;
  state.counters["median_ms"] = m;
  state.counters["ratio_to_floor"] = m / kFloorMs;
  state.counters["faults"] = median(faults);
  state.counters["cpu_ms"] = median(cpu);
}

void BM_LauncherToHandOver(benchmark::State& state, const char* vsync) {
  TempFolder dir;
  copy_file(LUMENTA_BINARY, dir.at("lumenta"));
  copy_file(PROBE_BINARY, dir.at("probe"));
  write_file(dir.at("lumenta.ini"), "[button]\nnone = ./probe\n");
  const std::string time_file = dir.at("probe.time");
  const std::vector<std::string> env = {"_=" + dir.at("lumenta"),
                                        std::string("GP2X_VSYNC=") + vsync, "SDL_AUDIODRIVER=dummy",
                                        "PROBE_TIME=" + time_file};
  measure(state, vsync, dir.at("lumenta"), dir.path(), env, time_file);
}
BENCHMARK_CAPTURE(BM_LauncherToHandOver, instant, "instant")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRuns);
BENCHMARK_CAPTURE(BM_LauncherToHandOver, timed, "timed")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRuns);

void BM_ProbeAlone(benchmark::State& state) {
  TempFolder dir;
  copy_file(PROBE_BINARY, dir.at("probe"));
  const std::string time_file = dir.at("probe.time");
  measure(state, "probe", dir.at("probe"), dir.path(), {"PROBE_TIME=" + time_file}, time_file);
}
BENCHMARK(BM_ProbeAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kRuns);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  const auto probe = medians().find("probe");
  for (const char* vsync : {"instant", "timed"}) {
    const auto found = medians().find(vsync);
    if (found == medians().end()) continue;
    const double ratio = found->second / kFloorMs;
    std::printf(
        "ratio start to hand-over, %-7s vsync / 3 frames  %6.2fx  goal <= %.2fx: %s"
        "  (%.1f ms against %.1f ms",
        vsync, ratio, kGoal, ratio <= kGoal ? "met" : "MISSED", found->second, kFloorMs);
    if (probe != medians().end()) std::printf("; the program alone %.1f ms", probe->second);
    std::printf(")\n");
  }
  std::fflush(stdout);
  benchmark::Shutdown();
  return 0;
}
