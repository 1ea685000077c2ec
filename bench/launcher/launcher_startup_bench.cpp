// Time from process start to the hand-over: the launcher started in a folder whose "none"
// entry names a probe, measured up to the probe's first instruction (its monotonic clock
// reading), with vertical sync instant. Against it: the least the start can take, the three
// frames that engine start (two) and the launcher (one) present at 60 frames per second, and
// the start of the probe alone, without the launcher in front of it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/process_runner.h"

namespace {

// Frames presented before the hand-over: engine start's first frame and its "Loading..."
// frame step, then the launcher's title frame step.
constexpr double kFramesBeforeHandOver = 3.0;
constexpr double kFloorMs = kFramesBeforeHandOver * 1000.0 / 60.0;

int64_t now_ns() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Starts program in folder with the environment; returns the nanoseconds from just before the
// fork to the probe's first reading, or -1.
double run_until_probe(const std::string& program, const std::string& folder,
                       const std::vector<std::string>& env, const std::string& time_file) {
  unlink(time_file.c_str());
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
  waitpid(child, &status, 0);
  const std::string text = read_file(time_file);
  if (text.empty()) return -1.0;
  return static_cast<double>(std::strtoll(text.c_str(), nullptr, 10) - start);
}

void report(benchmark::State& state, double total_ns, int64_t runs) {
  const double mean_ms = runs > 0 ? total_ns / runs / 1e6 : 0.0;
  state.counters["mean_ms"] = mean_ms;
  state.counters["floor_ms"] = kFloorMs;
  state.counters["ratio_to_floor"] = mean_ms / kFloorMs;
}

void BM_LauncherToHandOver(benchmark::State& state) {
  TempFolder dir;
  copy_file(LUMENTA_BINARY, dir.at("lumenta"));
  copy_file(PROBE_BINARY, dir.at("probe"));
  write_file(dir.at("lumenta.ini"), "[button]\nnone = ./probe\n");
  const std::string time_file = dir.at("probe.time");
  const std::vector<std::string> env = {"_=" + dir.at("lumenta"), "GP2X_VSYNC=instant",
                                        "SDL_AUDIODRIVER=dummy", "PROBE_TIME=" + time_file};
  double total = 0.0;
  int64_t runs = 0;
  for (auto _ : state) {
    const double ns = run_until_probe(dir.at("lumenta"), dir.path(), env, time_file);
    if (ns < 0) {
      state.SkipWithError("the probe was not started");
      break;
    }
    state.SetIterationTime(ns / 1e9);
    total += ns;
    ++runs;
  }
  report(state, total, runs);
}
BENCHMARK(BM_LauncherToHandOver)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ProbeAlone(benchmark::State& state) {
  TempFolder dir;
  copy_file(PROBE_BINARY, dir.at("probe"));
  const std::string time_file = dir.at("probe.time");
  const std::vector<std::string> env = {"PROBE_TIME=" + time_file};
  double total = 0.0;
  int64_t runs = 0;
  for (auto _ : state) {
    const double ns = run_until_probe(dir.at("probe"), dir.path(), env, time_file);
    if (ns < 0) {
      state.SkipWithError("the probe did not run");
      break;
    }
    state.SetIterationTime(ns / 1e9);
    total += ns;
    ++runs;
  }
  report(state, total, runs);
}
BENCHMARK(BM_ProbeAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
