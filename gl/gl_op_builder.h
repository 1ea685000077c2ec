// How the public entry points build their ops: cells filled one by one from the arguments
// (floats converted to sll, integers in the first 32-bit word, pointers filling the cell) and
// handed to glIssueOp. Internal to gl/.
#pragma once

#include <cfloat>
#include <cstdint>

#include "gl/gl_ops.h"
#include "gl/sll.h"

// Longest op in cells (glLoadMatrix and glMultMatrix).
constexpr int32_t kMaxOpCells = 17;

class GLOpBuilder {
 public:
  explicit GLOpBuilder(int32_t op) { cells_[0].op = op; }

  GLOpBuilder& i(int32_t v) {
    cells_[next_++].i = v;
    return *this;
  }
  GLOpBuilder& u(uint32_t v) {
    cells_[next_++].ui = v;
    return *this;
  }
  GLOpBuilder& f(float v) {
    cells_[next_++].f = sllFromFloat(v);
    return *this;
  }
  GLOpBuilder& s(sll v) {
    cells_[next_++].f = v;
    return *this;
  }
  GLOpBuilder& p(const void* v) {
    cells_[next_++].p = const_cast<void*>(v);
    return *this;
  }
  // The cells for handlers called directly.
  GLParam* cells() { return cells_; }
  void issue() { glIssueOp(cells_); }

 private:
  GLParam cells_[kMaxOpCells] = {};
  int32_t next_ = 1;
};

// A rasteriser colour component, computed in single precision: component x scale + offset,
// truncated, 0 below zero (and for NaN), at most 0xFFFF.
inline uint32_t gl_raster_component(float value, float scale, float offset) {
  const float k = value * scale + offset;
  if (!(k > 0.0f)) return 0;
  if (k >= 65535.0f) return 0xFFFF;
  return static_cast<uint32_t>(k);
}

// The rasteriser components of the colour (r, g, b), as the colour entry points form them.
inline void gl_raster_color(float r, float g, float b, uint32_t* raster) {
  raster[0] = gl_raster_component(r, 63488.0f, 1024.0f);
  raster[1] = gl_raster_component(g, 64512.0f, 512.0f);
  raster[2] = gl_raster_component(b, 63488.0f, 1024.0f);
}

// A float truncated toward zero to an integer, saturating at the limits; NaN gives 0.
inline int32_t gl_truncate_to_int(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483648.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// A double argument as the single-precision value the renderer takes; beyond the float range
// it becomes the largest float of its sign (NaN stays NaN).
inline float gl_narrow(double v) {
  if (v > static_cast<double>(FLT_MAX)) return FLT_MAX;
  if (v < -static_cast<double>(FLT_MAX)) return -FLT_MAX;
  return static_cast<float>(v);
}
