// The renderer benchmarks' context: upper memory on the host model and a one-surface render
// target on an ordinary 64 x 64 buffer, made at the first call and kept for the run.
#pragma once

#include <cstdint>
#include <cstdio>

#include "upper/upper_memory.h"
#include "gl/gl_context.h"
#include "gl/gl_display_context.h"
#include "platform/host/host_model_test_access.h"

inline GLContext* gl_bench_context() {
  static uint16_t picture[64 * 64];
  if (gl_current_context != nullptr) return gl_current_context;
  HostModelConfig config;
  host_model_reset(config);
  std::fflush(stdout);
  UpperInit();
  uint16_t* buffers[1] = {picture};
  glCreateRenderTarget(64, 64, buffers, 1);
  return gl_current_context;
}
