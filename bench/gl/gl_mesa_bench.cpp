// The renderer as users run it, against Mesa's software renderers: the scenes of bench_scene.h
// drawn by our renderer on a 320 x 240 RGB565 render target and, in child processes (one per
// driver, as Mesa chooses its driver per process), by OSMesa's llvmpipe on one thread and by
// softpipe. Every frame is finished inside the timing.
//
// The comparison is made fair and steady three ways. Both processes keep freed memory
// (keep_freed_memory, or glibc's defaults on both when ZT_BENCH_MALLOC_DEFAULTS is set). The
// sides take turns in short bursts of frames within one benchmark, the order changing every
// round, so that a change of the machine's load falls on all of them alike. And the verdict is
// taken on each process's CPU time, which a loaded machine stretches far less than real time.
//
// One benchmark per scene; its iterations are the rounds and its time our CPU time a frame. The
// report after the run gives, per scene and side, frames a second of real and of CPU time and
// the covered pixels of the last frame (which must agree within 5% for the comparison to hold),
// then our speed over each Mesa driver's on CPU time: the median over the rounds of the ratio of
// the two sides' bursts (the verdict, with the goal over llvmpipe), beside the ratio of all
// rounds' CPU time and of real time.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/gl/bench_scene.h"
#include "bench/gl/gl_bench_context.h"
#include "bench/keep_freed_memory.h"

namespace {

const bool malloc_kept = keep_freed_memory();

// Rounds of one scene and frames of each side's burst in a round.
constexpr int kRounds = 30;
constexpr int kBurstFrames = 10;
constexpr int kWarmUpFrames = 5;
// Our speed over llvmpipe's on CPU time that every scene must reach.
constexpr double kGoal = 1.0;
constexpr double kCoveredTolerance = 0.05;

// What one side measured on one scene.
struct Result {
  double seconds = 0;
  double cpu_seconds = 0;
  int64_t frames = 0;
  int64_t covered = -1;
  // CPU seconds of each round's burst.
  std::vector<double> burst_cpu;

  void add(double wall, double cpu, int64_t n) {
    seconds += wall;
    cpu_seconds += cpu;
    frames += n;
    burst_cpu.push_back(cpu);
  }
};

// Our speed over the other side's in each round (the two bursts ran moments apart, under the
// same load), and the median of those: the verdict, which a round slowed down for one side
// alone cannot move.
double median_round_ratio(const Result& ours, const Result& other) {
  std::vector<double> ratios;
  for (size_t i = 0; i < ours.burst_cpu.size() && i < other.burst_cpu.size(); ++i) {
    if (ours.burst_cpu[i] > 0) ratios.push_back(other.burst_cpu[i] / ours.burst_cpu[i]);
  }
  if (ratios.empty()) return 0;
  std::sort(ratios.begin(), ratios.end());
  const size_t n = ratios.size();
  return n % 2 != 0 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
}

// Keyed by side ("ours", "llvmpipe", "softpipe") and scene.
std::map<std::string, std::map<int, Result>> results;

uint16_t picture[kBenchWidth * kBenchHeight];

void ours_context() { gl_bench_context_on(picture, kBenchWidth, kBenchHeight); }

// Our burst of frames first to first + count - 1: real and CPU seconds.
void ours_burst(int scene, int first, int count, Result* r) {
  const double cpu_start = bench_cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  for (int f = first; f < first + count; ++f) {
    bench_scene_draw(scene, f);
    glFinish();
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  r->add(took.count(), bench_cpu_seconds() - cpu_start, count);
}

// One Mesa driver: its server process and the pipes to it, started at first use.
class MesaDriver {
 public:
  MesaDriver(const char* name, const char* driver, const char* threads)
      : name_(name), driver_(driver), threads_(threads) {}
  ~MesaDriver() {
    if (to_ != nullptr) std::fclose(to_);
    if (from_ != nullptr) std::fclose(from_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }

  const char* name() const { return name_; }
  const char* threads() const { return threads_; }
  const std::string& renderer() const { return renderer_; }

  // Sends the command and reads its one-line answer; false when the server is gone.
  bool ask(const std::string& command, std::string* answer) {
    if (!start()) return false;
    std::fprintf(to_, "%s\n", command.c_str());
    std::fflush(to_);
    return read_line(answer) && answer->compare(0, 6, "error:") != 0;
  }

  // The server's burst of frames, added to r; false when the server failed.
  bool burst(int scene, int first, int count, Result* r) {
    std::string answer;
    if (!ask("burst " + std::to_string(scene) + " " + std::to_string(first) + " " +
                 std::to_string(count),
             &answer)) {
      return false;
    }
    char* rest = nullptr;
    const double wall = std::strtod(answer.c_str(), &rest);
    r->add(wall, std::strtod(rest, nullptr), count);
    return true;
  }

 private:
  bool start() {
#ifdef ZT_MESA_SCENE_SERVER
    if (started_) return from_ != nullptr;
    started_ = true;
    int down[2], up[2];
    if (pipe(down) != 0) return false;
    if (pipe(up) != 0) {
      close(down[0]);
      close(down[1]);
      return false;
    }
    pid_ = fork();
    if (pid_ == 0) {
      dup2(down[0], STDIN_FILENO);
      dup2(up[1], STDOUT_FILENO);
      close(down[0]);
      close(down[1]);
      close(up[0]);
      close(up[1]);
      setenv("GALLIUM_DRIVER", driver_, 1);
      if (threads_ != nullptr) setenv("LP_NUM_THREADS", threads_, 1);
      execl(ZT_MESA_SCENE_SERVER, ZT_MESA_SCENE_SERVER, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(down[0]);
    close(up[1]);
    if (pid_ < 0) {
      close(down[1]);
      close(up[0]);
      return false;
    }
    to_ = fdopen(down[1], "w");
    from_ = fdopen(up[0], "r");
    if (to_ == nullptr || from_ == nullptr || !read_line(&renderer_)) {
      if (from_ != nullptr) std::fclose(from_);
      from_ = nullptr;
      return false;
    }
    return true;
#else
    return false;
#endif
  }

  bool read_line(std::string* line) {
    char buffer[256];
    if (std::fgets(buffer, sizeof buffer, from_) == nullptr) return false;
    buffer[std::strcspn(buffer, "\n")] = '\0';
    *line = buffer;
    return true;
  }

  const char* name_;
  const char* driver_;
  const char* threads_;
  bool started_ = false;
  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
  std::string renderer_;
};

MesaDriver llvmpipe("llvmpipe", "llvmpipe", "0");
MesaDriver softpipe("softpipe", "softpipe", nullptr);
MesaDriver* const kDrivers[] = {&llvmpipe, &softpipe};

// One scene: every side set up, then the rounds, in each a burst of every side that is there.
void BM_Scene(benchmark::State& state, int scene) {
  ours_context();
  bench_scene_setup(scene);
  for (int f = 0; f < kWarmUpFrames; ++f) bench_scene_draw(scene, f);
  glFinish();
  std::vector<MesaDriver*> drivers;
  std::string answer;
  for (MesaDriver* driver : kDrivers) {
    if (driver->ask("setup " + std::to_string(scene), &answer)) drivers.push_back(driver);
  }
  Result ours;
  std::map<MesaDriver*, Result> theirs;
  int round = 0;
  for (auto _ : state) {
    const int first = kWarmUpFrames + round * kBurstFrames;
    // Even rounds start with ours, odd ones end with it.
    const double cpu_before = ours.cpu_seconds;
    if (round % 2 == 0) ours_burst(scene, first, kBurstFrames, &ours);
    for (MesaDriver* driver : drivers) {
      if (!driver->burst(scene, first, kBurstFrames, &theirs[driver])) {
        state.SkipWithError("a Mesa scene server failed");
        return;
      }
    }
    if (round % 2 != 0) ours_burst(scene, first, kBurstFrames, &ours);
    state.SetIterationTime((ours.cpu_seconds - cpu_before) / kBurstFrames);
    ++round;
  }
  ours.covered = bench_covered_pixels(picture, kBenchWidth * kBenchHeight);
  results["ours"][scene] = ours;
  state.counters["ours cpu ms"] = 1e3 * ours.cpu_seconds / static_cast<double>(ours.frames);
  for (MesaDriver* driver : drivers) {
    Result& r = theirs[driver];
    if (driver->ask("covered", &answer)) r.covered = std::strtoll(answer.c_str(), nullptr, 10);
    results[driver->name()][scene] = r;
    state.counters[std::string(driver->name()) + " cpu ms"] =
        1e3 * r.cpu_seconds / static_cast<double>(r.frames);
  }
}

void register_benchmarks() {
  for (int scene = 0; scene < kSceneCount; ++scene) {
    benchmark::RegisterBenchmark((std::string("Scene/") + bench_scene_name(scene)).c_str(),
                                 BM_Scene, scene)
        ->Iterations(kRounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

double fps_of(const Result& r) { return static_cast<double>(r.frames) / r.seconds; }
double cpu_fps_of(const Result& r) { return static_cast<double>(r.frames) / r.cpu_seconds; }

// The report: the set-up, one line per side and scene, then our speed over each Mesa driver's
// and the check that both drew comparable work.
void report() {
  std::printf(
      "\nrenderer benchmark: %d x %d RGB565, 16-bit depth; per scene %d rounds, in each "
      "a burst of %d frames of every side, turn about\n",
      kBenchWidth, kBenchHeight, kRounds, kBurstFrames);
  std::printf("allocator: %s on both sides\n",
              malloc_kept ? "freed memory kept (M_TRIM_THRESHOLD, M_MMAP_THRESHOLD 64 MB)"
                          : "glibc's defaults (ZT_BENCH_MALLOC_DEFAULTS)");
#ifdef ZT_MESA_SCENE_SERVER
  for (MesaDriver* driver : kDrivers) {
    if (driver->renderer().empty()) continue;
    std::printf("%s: %s", driver->name(), driver->renderer().c_str());
    if (driver->threads() != nullptr) std::printf(", LP_NUM_THREADS=%s", driver->threads());
    std::printf("\n");
  }
#else
  std::printf("Mesa's OSMesa was not found at build time: only our renderer is measured\n");
#endif
  std::printf("%-13s %-9s %7s %10s %10s %10s %9s\n", "scene", "side", "frames", "fps", "cpu fps",
              "Mtri/cpu s", "covered");
  for (int scene = 0; scene < kSceneCount; ++scene) {
    for (const char* side : {"ours", "llvmpipe", "softpipe"}) {
      auto found = results[side].find(scene);
      if (found == results[side].end() || found->second.frames == 0) continue;
      const Result& r = found->second;
      std::printf("%-13s %-9s %7lld %10.1f %10.1f %10.3f %9lld\n", bench_scene_name(scene), side,
                  static_cast<long long>(r.frames), fps_of(r), cpu_fps_of(r),
                  cpu_fps_of(r) * static_cast<double>(bench_scene_triangles(scene)) / 1e6,
                  static_cast<long long>(r.covered));
    }
  }
  for (int scene = 0; scene < kSceneCount; ++scene) {
    auto ours = results["ours"].find(scene);
    if (ours == results["ours"].end() || ours->second.frames == 0) continue;
    for (const char* side : {"llvmpipe", "softpipe"}) {
      auto other = results[side].find(scene);
      if (other == results[side].end() || other->second.frames == 0) continue;
      const Result& a = ours->second;
      const Result& b = other->second;
      const double verdict = median_round_ratio(a, b);
      const double cpu_ratio = cpu_fps_of(a) / cpu_fps_of(b);
      const double ratio = fps_of(a) / fps_of(b);
      const double covered_ours = static_cast<double>(a.covered);
      const double covered_other = static_cast<double>(b.covered);
      const double difference =
          covered_other > 0 ? (covered_ours - covered_other) / covered_other : 1.0;
      const bool comparable = std::fabs(difference) <= kCoveredTolerance;
      std::printf(
          "ratio %-13s ours / %-9s cpu %6.2fx (all rounds %5.2fx: %.3f / %.3f ms a "
          "frame)  real %5.2fx",
          bench_scene_name(scene), side, verdict, cpu_ratio, 1e3 / cpu_fps_of(a),
          1e3 / cpu_fps_of(b), ratio);
      if (std::strcmp(side, "llvmpipe") == 0) {
        std::printf("  goal >= %.2fx: %s", kGoal, verdict >= kGoal ? "met" : "MISSED");
      }
      std::printf("  covered %+.1f%%: %s\n", 100.0 * difference,
                  comparable ? "comparable" : "NOT COMPARABLE");
    }
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // A server that dies must not end the benchmark through a write on its pipe.
  signal(SIGPIPE, SIG_IGN);
  register_benchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  report();
  benchmark::Shutdown();
  return 0;
}
