// Shared pieces of the vertex pipeline and clipping tests: coordinates that land on pixel
// centres, triangle drawers that record what reaches them instead of drawing, the context's
// picture as a rasteriser-model image, and raster points for the model.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <vector>

#include "gl/gl_context.h"
#include "gl/gl_vertex_pipeline.h"
#include "tests/gl/raster_model.h"

namespace pipeline_test {

// The normalised device x that the viewport of `width` maps onto the centre of column px, and
// the y of row py (window rows grow downwards).
inline float ndc_x(int32_t px, int32_t width) {
  return static_cast<float>((2.0 * px + 1.0) / (width - 0.5) - 1.0);
}
inline float ndc_y(int32_t py, int32_t height) {
  return static_cast<float>(1.0 - (2.0 * py + 1.0) / (height - 0.5));
}

// The raster z of normalised device z = 0: the high word of the viewport's depth offset.
constexpr int32_t kRasterZAtZero = 0x20001FFF;

// One triangle that reached a drawer: its three vertices as they were then, and whether it came
// through the front drawer.
struct DrawnTriangle {
  bool front;
  std::array<GLPipelineVertex, 3> v;
};

// What the recording drawers saw, in order.
inline std::vector<DrawnTriangle>& drawn_triangles() {
  static std::vector<DrawnTriangle> drawn;
  return drawn;
}

inline void record_front(GLContext*, GLPipelineVertex* a, GLPipelineVertex* b,
                         GLPipelineVertex* c) {
  drawn_triangles().push_back({true, {*a, *b, *c}});
}
inline void record_back(GLContext*, GLPipelineVertex* a, GLPipelineVertex* b, GLPipelineVertex* c) {
  drawn_triangles().push_back({false, {*a, *b, *c}});
}

// glBegin, then the recording drawers in place of the ones it chose.
inline void begin_recording(GLContext* c, GLenum mode) {
  drawn_triangles().clear();
  glBegin(mode);
  c->front_drawer = record_front;
  c->back_drawer = record_back;
}

// The surface's picture and depth as a model image.
inline raster_model::Image surface_image(const ZBufferSurface* zb) {
  raster_model::Image image(zb->width, zb->height, 0, 0);
  for (int32_t y = 0; y < zb->height; ++y) {
    const uint16_t* row = reinterpret_cast<const uint16_t*>(zb->picture + y * zb->line_size);
    for (int32_t x = 0; x < zb->width; ++x) {
      image.pixel(x, y) = row[x];
      image.z(x, y) = zb->depth[y * zb->width + x];
    }
  }
  return image;
}

// A raster point at pixel (x, y), depth z, in the rasteriser colour r, g, b.
inline RasterPoint raster_point(int32_t x, int32_t y, int32_t z, int32_t r, int32_t g, int32_t b) {
  RasterPoint p{};
  p.x = x;
  p.y = y;
  p.z = z;
  p.r = r;
  p.g = g;
  p.b = b;
  return p;
}

// Pixels where two pictures differ (depths not compared).
inline int64_t differing_pixels(const raster_model::Image& a, const raster_model::Image& b) {
  int64_t n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
  return n;
}

}  // namespace pipeline_test
