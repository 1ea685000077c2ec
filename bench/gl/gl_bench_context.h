// The renderer benchmarks' context: upper memory on the host model and a one-surface render
// target, made at the first call and kept for the run.
#pragma once

#include <cstdint>
#include <cstdio>

#include "gl/gl_context.h"
#include "gl/gl_display_context.h"
#include "platform/host/host_model_test_access.h"
#include "upper/upper_memory.h"

// The context on a render target of the given RGB565 picture.
inline GLContext* gl_bench_context_on(uint16_t* picture, int32_t width, int32_t height) {
  if (gl_current_context != nullptr) return gl_current_context;
  HostModelConfig config;
  host_model_reset(config);
  std::fflush(stdout);
  UpperInit();
  uint16_t* buffers[1] = {picture};
  glCreateRenderTarget(width, height, buffers, 1);
  return gl_current_context;
}

// The context on an ordinary 64 x 64 buffer.
inline GLContext* gl_bench_context() {
  static uint16_t picture[64 * 64];
  return gl_bench_context_on(picture, 64, 64);
}
