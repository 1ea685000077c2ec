// The renderer as users run it, against Mesa's software renderers: the four scenes of
// bench_scene.h drawn by our renderer on a 320 x 240 RGB565 render target and, in child processes
// (one per driver, as Mesa chooses its driver per process), by OSMesa's llvmpipe on one thread and
// by softpipe. Each benchmark iteration is one frame, finished inside the timing; the report
// gives frames and triangles per second, our speed over each Mesa driver's and the covered
// pixels of the last frame on each side, which must agree within 5% for the comparison to hold.
// Speeds come from real time and, so that a loaded machine (which delays a waiting process more
// than a busy one) cannot favour either side, from each process's CPU time as well; the goal
// counts the lower of the two ratios.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "bench/gl/bench_scene.h"
#include "gl/gl_display_context.h"
#include "platform/host/host_model_test_access.h"
#include "upper/upper_memory.h"

namespace {

constexpr int kFrames = 300;
constexpr int kWarmUpFrames = 5;
// Our speed over llvmpipe's that the lit and the textured mesh must reach.
constexpr double kGoal = 1.0;
constexpr double kCoveredTolerance = 0.05;

// What one side measured on one scene.
struct Result {
  double seconds = 0;
  double cpu_seconds = 0;
  int64_t frames = 0;
  int64_t covered = -1;
};

// Keyed by side ("ours", "llvmpipe", "softpipe") and scene.
std::map<std::string, std::map<int, Result>> results;

uint16_t picture[kBenchWidth * kBenchHeight];

void ours_context() {
  static bool made = false;
  if (made) return;
  made = true;
  HostModelConfig config;
  host_model_reset(config);
  std::fflush(stdout);
  UpperInit();
  uint16_t* buffers[1] = {picture};
  glCreateRenderTarget(kBenchWidth, kBenchHeight, buffers, 1);
}

void set_counters(benchmark::State& state, int scene, const Result& r) {
  const double fps = static_cast<double>(r.frames) / r.seconds;
  state.counters["fps"] = fps;
  state.counters["Mtri/s"] = fps * static_cast<double>(bench_scene_triangles(scene)) / 1e6;
  state.counters["covered"] = static_cast<double>(r.covered);
}

void BM_Ours(benchmark::State& state, int scene) {
  ours_context();
  bench_scene_setup(scene);
  for (int f = 0; f < kWarmUpFrames; ++f) bench_scene_draw(scene, f);
  Result r;
  for (auto _ : state) {
    const double cpu_start = bench_cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    bench_scene_draw(scene, static_cast<int>(r.frames));
    glFinish();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    r.seconds += took.count();
    r.cpu_seconds += bench_cpu_seconds() - cpu_start;
    ++r.frames;
  }
  r.covered = bench_covered_pixels(picture, kBenchWidth * kBenchHeight);
  results["ours"][scene] = r;
  set_counters(state, scene, r);
}

#ifdef ZT_MESA_SCENE_SERVER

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
  const std::string& renderer() const { return renderer_; }

  // Sends the command and reads its one-line answer; false when the server is gone.
  bool ask(const std::string& command, std::string* answer) {
    if (!start()) return false;
    std::fprintf(to_, "%s\n", command.c_str());
    std::fflush(to_);
    return read_line(answer) && answer->compare(0, 6, "error:") != 0;
  }

 private:
  bool start() {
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

void BM_Mesa(benchmark::State& state, MesaDriver* driver, int scene) {
  std::string answer;
  if (!driver->ask("setup " + std::to_string(scene), &answer)) {
    state.SkipWithError("the Mesa scene server failed");
    return;
  }
  Result r;
  for (auto _ : state) {
    if (!driver->ask("frame " + std::to_string(scene) + " " + std::to_string(r.frames),
                     &answer)) {
      state.SkipWithError("the Mesa scene server failed");
      return;
    }
    char* rest = nullptr;
    const double seconds = std::strtod(answer.c_str(), &rest);
    state.SetIterationTime(seconds);
    r.seconds += seconds;
    r.cpu_seconds += std::strtod(rest, nullptr);
    ++r.frames;
  }
  if (driver->ask("covered", &answer)) r.covered = std::strtoll(answer.c_str(), nullptr, 10);
  results[driver->name()][scene] = r;
  set_counters(state, scene, r);
}

MesaDriver* const kDrivers[] = {&llvmpipe, &softpipe};

#endif

void register_benchmarks() {
  for (int scene = 0; scene < kSceneCount; ++scene) {
    const std::string name = bench_scene_name(scene);
    benchmark::RegisterBenchmark(("Ours/" + name).c_str(), BM_Ours, scene)
        ->Iterations(kFrames)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
#ifdef ZT_MESA_SCENE_SERVER
    for (MesaDriver* driver : kDrivers) {
      std::string label = driver->name();
      label[0] = static_cast<char>(label[0] - 'a' + 'A');
      benchmark::RegisterBenchmark((label + "/" + name).c_str(), BM_Mesa, driver, scene)
          ->Iterations(kFrames)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
#endif
  }
}

double fps_of(const Result& r) { return static_cast<double>(r.frames) / r.seconds; }
double cpu_fps_of(const Result& r) { return static_cast<double>(r.frames) / r.cpu_seconds; }

// The report: one line per side and scene, our speed over each Mesa driver's and the check that
// both drew comparable work.
void report() {
  std::printf("\nrenderer benchmark: %d x %d RGB565, 16-bit depth, %d frames per scene\n",
              kBenchWidth, kBenchHeight, kFrames);
#ifdef ZT_MESA_SCENE_SERVER
  for (MesaDriver* driver : kDrivers) {
    if (!driver->renderer().empty()) {
      std::printf("%s: GL_RENDERER \"%s\"\n", driver->name(), driver->renderer().c_str());
    }
  }
#else
  std::printf("Mesa's OSMesa was not found at build time: only our renderer is measured\n");
#endif
  std::printf("%-13s %-9s %10s %10s %10s %9s\n", "scene", "side", "fps", "Mtri/s", "cpu fps",
              "covered");
  for (int scene = 0; scene < kSceneCount; ++scene) {
    for (const char* side : {"ours", "llvmpipe", "softpipe"}) {
      auto found = results[side].find(scene);
      if (found == results[side].end() || found->second.frames == 0) continue;
      const Result& r = found->second;
      const double fps = fps_of(r);
      std::printf("%-13s %-9s %10.1f %10.3f %10.1f %9lld\n", bench_scene_name(scene), side, fps,
                  fps * static_cast<double>(bench_scene_triangles(scene)) / 1e6, cpu_fps_of(r),
                  static_cast<long long>(r.covered));
    }
  }
  for (int scene = 0; scene < kSceneCount; ++scene) {
    auto ours = results["ours"].find(scene);
    if (ours == results["ours"].end() || ours->second.frames == 0) continue;
    for (const char* side : {"llvmpipe", "softpipe"}) {
      auto other = results[side].find(scene);
      if (other == results[side].end() || other->second.frames == 0) continue;
      const double ratio = fps_of(ours->second) / fps_of(other->second);
      const double cpu_ratio = cpu_fps_of(ours->second) / cpu_fps_of(other->second);
      const double worse = ratio < cpu_ratio ? ratio : cpu_ratio;
      const double covered_ours = static_cast<double>(ours->second.covered);
      const double covered_other = static_cast<double>(other->second.covered);
      const double difference =
          covered_other > 0 ? (covered_ours - covered_other) / covered_other : 1.0;
      const bool comparable = std::fabs(difference) <= kCoveredTolerance;
      const bool goal = std::strcmp(side, "llvmpipe") == 0 &&
                        (scene == kSceneLitMesh || scene == kSceneTexturedMesh);
      std::printf("ratio %-13s ours / %-9s fps %6.2fx  cpu %6.2fx", bench_scene_name(scene), side,
                  ratio, cpu_ratio);
      if (goal) std::printf("  goal >= %.2fx: %s", kGoal, worse >= kGoal ? "met" : "MISSED");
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
