// The benchmark scenes drawn by Mesa's off-screen renderer (OSMesa) on a 320 x 240 RGB565
// buffer with a 16-bit depth buffer, as a child process of the renderer benchmark: Mesa picks its
// driver (GALLIUM_DRIVER, LP_NUM_THREADS) once per process, so each driver gets a process. The
// process keeps freed memory as the benchmark's own does (keep_freed_memory), so that both sides
// run with the same allocator behaviour.
//
// Commands, one per line on standard input, each answered with one line on standard output:
//   setup S        the scene's set-up and a few untimed frames    -> "ok"
//   burst S F N    frames F to F + N - 1 of scene S, each drawn   -> seconds of real and of
//                  and finished, timed together                      process CPU time
//   picture        the last frame                                 -> its 320 x 240 RGB565
//                                                                    pixels as raw bytes, no
//                                                                    line
// The first line written, before any command, is the renderer's name and version.
#include <GL/gl.h>
#include <GL/osmesa.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/gl/bench_scene.h"
#include "bench/keep_freed_memory.h"
#include "bench/process_cpu_time.h"

namespace {

void reply(const char* text) {
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

const char* gl_string(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text != nullptr ? text : "unknown";
}

}  // namespace

int main() {
  keep_freed_memory();
  OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGB_565, 16, 0, 0, nullptr);
  std::vector<uint16_t> picture(kBenchWidth * kBenchHeight);
  if (context == nullptr || !OSMesaMakeCurrent(context, picture.data(), GL_UNSIGNED_SHORT_5_6_5,
                                               kBenchWidth, kBenchHeight)) {
    reply("error: no OSMesa RGB565 context");
    return 1;
  }
  reply((std::string(gl_string(GL_RENDERER)) + ", OpenGL " + gl_string(GL_VERSION)).c_str());

  char line[128];
  char text[64];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    int scene = 0, frame = 0, count = 0;
    if (std::sscanf(line, "setup %d", &scene) == 1) {
      bench_scene_setup(scene);
      for (int f = 0; f < kBenchWarmUpFrames; ++f) {
        bench_scene_draw(scene, f);
        glFinish();
      }
      reply("ok");
    } else if (std::sscanf(line, "burst %d %d %d", &scene, &frame, &count) == 3) {
      const double cpu_start = process_cpu_seconds();
      const auto start = std::chrono::steady_clock::now();
      for (int f = frame; f < frame + count; ++f) {
        bench_scene_draw(scene, f);
        glFinish();
      }
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      std::snprintf(text, sizeof text, "%.9f %.9f", took.count(),
                    process_cpu_seconds() - cpu_start);
      reply(text);
    } else if (std::strncmp(line, "picture", 7) == 0) {
      std::fwrite(picture.data(), sizeof picture[0], picture.size(), stdout);
      std::fflush(stdout);
    } else {
      reply("error: unknown command");
    }
  }
  OSMesaDestroyContext(context);
  return 0;
}
