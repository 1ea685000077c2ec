// The renderer as users run it, against Mesa's software renderers: the scenes of bench_scene.h
// drawn by our renderer on a 320 x 240 RGB565 render target and, in child processes (one per
// driver, as Mesa chooses its driver per process), by OSMesa's llvmpipe on one thread and by
// softpipe. Every frame is finished inside the timing.
//
// One comparison per scene (bench/ratio_report.h): per round a burst of kBurstFrames frames of
// every side, the order turned every round, each side's CPU time taken by its own process, so
// that a change of the machine's load falls on all of them alike. Both processes keep freed
// memory (keep_freed_memory, or glibc's defaults on both when ZT_BENCH_MALLOC_DEFAULTS is set).
// All sides draw the same frames, so after the rounds our last picture is compared with
// llvmpipe's: the share of pixels whose red, green and blue lie within kPictureLevels levels
// (of 255) of llvmpipe's; below kPictureFloor the two drew different things and the comparison
// fails.
//
// After the report, one line per scene and driver: our CPU time a frame over the driver's,
// the median over the rounds with quartiles and range, the real-time ratio beside it, and
// (for llvmpipe) the share of like pixels.
//
// A measure of the method, not a pass or fail (AA/LitMesh): llvmpipe against llvmpipe, one
// server process on each side, the same frames of the same scene, measured as the comparisons
// are; its median shows how far from 1.00x two sides doing the same work come out.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/gl/bench_scene.h"
#include "bench/gl/gl_bench_context.h"
#include "bench/keep_freed_memory.h"
#include "bench/process_cpu_time.h"
#include "bench/ratio_report.h"

namespace {

const bool malloc_kept = keep_freed_memory();

constexpr int kRounds = 30;
constexpr int kBurstFrames = 10;
// Our CPU time a frame over llvmpipe's that every scene must reach: 1.10 times llvmpipe's speed.
constexpr double kGoal = 1.0 / 1.10;
// Pixels are alike when each of red, green and blue lies within this many levels of 255.
constexpr int kPictureLevels = 32;
// The least share of like pixels for the two sides to have drawn the same scene. Where colours
// change fast (quads of four colours, many small clipped triangles) the two renderers' rounding
// and interpolation differ by more than kPictureLevels on up to a sixth of the pixels.
constexpr double kPictureFloor = 0.8;

constexpr int kPixels = kBenchWidth * kBenchHeight;
uint16_t picture[kPixels];

// Our renderer on one scene: set up at the first burst, then frame after frame.
bench_ratio::BurstFunction ours(int scene) {
  auto next_frame = std::make_shared<int>(-1);
  return [scene, next_frame](int64_t count) {
    if (*next_frame < 0) {
      gl_bench_context_on(picture, kBenchWidth, kBenchHeight);
      bench_scene_setup(scene);
      for (int f = 0; f < kBenchWarmUpFrames; ++f) bench_scene_draw(scene, f);
      glFinish();
      *next_frame = kBenchWarmUpFrames;
    }
    bench_ratio::Burst b;
    const double cpu_start = process_cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    for (int64_t k = 0; k < count; ++k) {
      bench_scene_draw(scene, (*next_frame)++);
      glFinish();
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    b.cpu_seconds = process_cpu_seconds() - cpu_start;
    b.real_seconds = took.count();
    return b;
  };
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
  // The server's threads and CPUs ("1 thread on CPU 7"); empty when it is not running.
  std::string placement() const { return pid_ > 0 ? bench_ratio::process_placement(pid_) : ""; }

  // Sends the command and reads its one-line answer; false when the server is gone.
  bool ask(const std::string& command, std::string* answer) {
    if (!start()) return false;
    std::fprintf(to_, "%s\n", command.c_str());
    std::fflush(to_);
    return read_line(answer) && answer->compare(0, 6, "error:") != 0;
  }

  // The server's last frame; false when the server is gone.
  bool last_picture(std::vector<uint16_t>* pixels) {
    if (!start()) return false;
    std::fprintf(to_, "picture\n");
    std::fflush(to_);
    pixels->resize(kPixels);
    return std::fread(pixels->data(), sizeof(uint16_t), kPixels, from_) == kPixels;
  }

  // The driver on one scene: set up at the first burst, then frame after frame, as ours.
  bench_ratio::BurstFunction side(int scene) {
    auto next_frame = std::make_shared<int>(-1);
    return [this, scene, next_frame](int64_t count) {
      bench_ratio::Burst b;
      std::string answer;
      if (*next_frame < 0) {
        if (!ask("setup " + std::to_string(scene), &answer)) {
          b.ok = false;
          return b;
        }
        *next_frame = kBenchWarmUpFrames;
      }
      if (!ask("burst " + std::to_string(scene) + " " + std::to_string(*next_frame) + " " +
                   std::to_string(count),
               &answer)) {
        b.ok = false;
        return b;
      }
      *next_frame += static_cast<int>(count);
      char* rest = nullptr;
      b.real_seconds = std::strtod(answer.c_str(), &rest);
      b.cpu_seconds = std::strtod(rest, nullptr);
      return b;
    };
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
      // Without its shader cache on disk Mesa starts no thread to write it: the server draws
      // and compiles on its one thread, the shaders compiled during the untimed set-up.
      setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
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
// The other side of the check of the method: a second llvmpipe server.
MesaDriver llvmpipe_again("llvmpipe again", "llvmpipe", "0");
MesaDriver* const kServers[] = {&llvmpipe, &softpipe, &llvmpipe_again};

// An RGB565 pixel's red, green and blue on 0..255.
void levels_of(uint16_t p, int rgb[3]) {
  const int r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
  rgb[0] = (r << 3) | (r >> 2);
  rgb[1] = (g << 2) | (g >> 4);
  rgb[2] = (b << 3) | (b >> 2);
}

// Our last picture against the driver's: the share of like pixels. Our first row is the top
// one, OSMesa's the bottom one.
bench_ratio::Check compare_pictures(MesaDriver* driver) {
  std::vector<uint16_t> theirs;
  if (!driver->last_picture(&theirs)) return {false, "no picture from the server"};
  int64_t alike = 0;
  for (int y = 0; y < kBenchHeight; ++y) {
    for (int x = 0; x < kBenchWidth; ++x) {
      int a[3], b[3];
      levels_of(picture[y * kBenchWidth + x], a);
      levels_of(theirs[static_cast<size_t>((kBenchHeight - 1 - y) * kBenchWidth + x)], b);
      alike += std::abs(a[0] - b[0]) <= kPictureLevels && std::abs(a[1] - b[1]) <= kPictureLevels &&
                       std::abs(a[2] - b[2]) <= kPictureLevels
                   ? 1
                   : 0;
    }
  }
  const double share = static_cast<double>(alike) / kPixels;
  char text[96];
  std::snprintf(text, sizeof text, "picture %.1f%% like (floor %.0f%%)", 100.0 * share,
                100.0 * kPictureFloor);
  return {share >= kPictureFloor, text};
}

std::vector<bench_ratio::Comparison> comparisons() {
  std::vector<bench_ratio::Comparison> list;
  for (int scene = 0; scene < kSceneCount; ++scene) {
    std::vector<bench_ratio::Reference> references;
#ifdef ZT_MESA_SCENE_SERVER
    for (MesaDriver* driver : kDrivers) {
      references.push_back({std::string(bench_scene_name(scene)) + " ours / " + driver->name(),
                            driver->name(), driver->side(scene),
                            driver == &llvmpipe ? kGoal : 0.0});
    }
#endif
    list.push_back(bench_ratio::Comparison(std::string("Scene/") + bench_scene_name(scene),
                                           ours(scene), references)
                       .Rounds(kRounds)
                       .Units(kBurstFrames)
                       .UnitName("a frame")
                       .RealTime()
                       .TimeUnit(benchmark::kMillisecond)
                       .CheckWith([](size_t r) {
                         return r == 0 ? compare_pictures(kDrivers[r]) : bench_ratio::Check();
                       }));
  }
#ifdef ZT_MESA_SCENE_SERVER
  list.push_back(bench_ratio::Comparison("AA/LitMesh", "A/A LitMesh llvmpipe / llvmpipe again",
                                         llvmpipe.side(kSceneLitMesh),
                                         llvmpipe_again.side(kSceneLitMesh))
                     .Rounds(kRounds)
                     .Units(kBurstFrames)
                     .UnitName("a frame")
                     .RealTime()
                     .TimeUnit(benchmark::kMillisecond));
#endif
  return list;
}

// The set-up, above the ratio lines.
void describe() {
  std::printf(
      "\nrenderer benchmark: %d x %d RGB565, 16-bit depth; per scene %d rounds, in each a burst "
      "of %d frames of every side, the order turned every round\n",
      kBenchWidth, kBenchHeight, kRounds, kBurstFrames);
  std::printf("allocator: %s on both sides\n",
              malloc_kept ? "freed memory kept (M_TRIM_THRESHOLD, M_MMAP_THRESHOLD 64 MB)"
                          : "glibc's defaults (ZT_BENCH_MALLOC_DEFAULTS)");
#ifdef ZT_MESA_SCENE_SERVER
  for (MesaDriver* driver : kServers) {
    if (driver->renderer().empty()) continue;
    std::printf("%s: %s", driver->name(), driver->renderer().c_str());
    if (driver->threads() != nullptr) std::printf(", LP_NUM_THREADS=%s", driver->threads());
    const std::string placement = driver->placement();
    if (!placement.empty()) std::printf(", %s", placement.c_str());
    std::printf("\n");
  }
#else
  std::printf("Mesa's OSMesa was not found at build time: only our renderer is measured\n");
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // A server that dies must not end the benchmark through a write on its pipe.
  signal(SIGPIPE, SIG_IGN);
  static std::vector<bench_ratio::Comparison> list = comparisons();
  return bench_ratio::Main(argc, argv, list, describe);
}
