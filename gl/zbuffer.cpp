// Opening, resizing, clearing and plotting into drawing surfaces (see zbuffer.h); the copies
// into outside buffers and the indexed mode's tables are in zbuffer_copy.cpp.
#include "gl/zbuffer.h"

#include "gl/gl_memory.h"

namespace {

// Bytes of a width x height buffer of 16-bit values, or 0 when the size holds no pixel or does
// not fit one allocation.
uint32_t buffer_bytes(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return 0;
  const int64_t bytes = width * height * 2;
  return bytes > static_cast<int64_t>(UINT32_MAX) ? 0 : static_cast<uint32_t>(bytes);
}

// Largest width whose row size still fits a 32-bit integer.
constexpr int32_t kMaxWidth = (INT32_MAX - 3) / 2;

// Leaves the surface without pixels, so that nothing draws into it.
void make_empty(ZBufferSurface* zb) {
  zb->width = 0;
  zb->height = 0;
  zb->line_size = 0;
}

}  // namespace

ZBufferSurface* zbOpen(int32_t width, int32_t height, int32_t mode, int32_t color_count,
                       const uint8_t* color_indexes, int32_t* color_table, void* picture) {
  auto* zb = static_cast<ZBufferSurface*>(glMemAllocZero(sizeof(ZBufferSurface)));
  if (zb == nullptr) return nullptr;
  zb->width = width;
  zb->height = height;
  zb->line_size = width > 0 && width <= kMaxWidth ? (2 * width + 3) & ~3 : 0;
  zb->mode = mode;
  if (mode < kZbModeRgb565 || mode > kZbModeRgb24 || zb->line_size == 0) {
    UpperFree(zb);
    return nullptr;
  }
  if (mode == kZbModeIndexed) {
    if (!zbInitDither(zb, color_count, color_indexes, color_table)) {
      zbFreeDither(zb);
      UpperFree(zb);
      return nullptr;
    }
  } else {
    zb->color_count = 0;
  }

  const uint32_t depth_bytes = buffer_bytes(width, height);
  zb->depth = depth_bytes != 0 ? static_cast<uint16_t*>(UpperMalloc(depth_bytes)) : nullptr;
  const int64_t picture_bytes = static_cast<int64_t>(height) * zb->line_size;
  if (zb->depth == nullptr || picture_bytes > static_cast<int64_t>(UINT32_MAX)) {
    if (zb->depth != nullptr) UpperFree(zb->depth);
    if (mode == kZbModeIndexed) zbFreeDither(zb);
    UpperFree(zb);
    return nullptr;
  }
  if (picture != nullptr) {
    zb->owns_picture = 0;
    zb->picture = static_cast<uint8_t*>(picture);
  } else {
    zb->owns_picture = 1;
    zb->picture = static_cast<uint8_t*>(UpperMalloc(static_cast<uint32_t>(picture_bytes)));
    if (zb->picture == nullptr) {
      UpperFree(zb->depth);
      if (mode == kZbModeIndexed) zbFreeDither(zb);
      UpperFree(zb);
      return nullptr;
    }
  }
  zb->texture = nullptr;
  return zb;
}

void zbClose(ZBufferSurface* zb) {
  if (zb == nullptr) return;
  if (zb->mode == kZbModeIndexed) zbFreeDither(zb);
  if (zb->owns_picture && zb->picture != nullptr) UpperFree(zb->picture);
  if (zb->depth != nullptr) UpperFree(zb->depth);
  UpperFree(zb);
}

int zbResize(ZBufferSurface* zb, void* picture, int32_t width, int32_t height) {
  width &= ~3;
  zb->width = width;
  zb->height = height;
  zb->line_size = width > 0 && width <= kMaxWidth ? 2 * width : 0;
  if (zb->depth != nullptr) UpperFree(zb->depth);
  const uint32_t bytes = zb->line_size != 0 ? buffer_bytes(width, height) : 0;
  zb->depth = bytes != 0 ? static_cast<uint16_t*>(UpperMalloc(bytes)) : nullptr;
  if (zb->owns_picture && zb->picture != nullptr) UpperFree(zb->picture);
  zb->owns_picture = 0;
  zb->picture = static_cast<uint8_t*>(picture);
  if (zb->depth == nullptr) {
    make_empty(zb);
    return 0;
  }
  if (picture == nullptr) {
    // Rows are exactly 2 x width bytes here, so the picture is as large as the depth buffer.
    zb->picture = static_cast<uint8_t*>(UpperMalloc(bytes));
    zb->owns_picture = zb->picture != nullptr;
    if (zb->picture == nullptr) {
      UpperFree(zb->depth);
      zb->depth = nullptr;
      make_empty(zb);
      return 0;
    }
  }
  return 1;
}

void zbClear(ZBufferSurface* zb, int clear_depth, int32_t z, int clear_color, int32_t r, int32_t g,
             int32_t b) {
  if (clear_depth) {
    const uint16_t value = static_cast<uint16_t>(z);
    const int64_t count = static_cast<int64_t>(zb->width) * zb->height;
    for (int64_t i = 0; i < count; ++i) zb->depth[i] = value;
  }
  if (clear_color) {
    const uint16_t color =
        static_cast<uint16_t>((r & 0xF800) | (((g >> 10) << 5) & 0x07E0) | ((b >> 11) & 0x1F));
    for (int32_t y = 0; y < zb->height; ++y) {
      uint16_t* row = zb_pixel(zb, 0, y);
      for (int32_t x = 0; x < zb->width; ++x) row[x] = color;
    }
  }
}

void zbSetTexture(ZBufferSurface* zb, uint16_t* texture) { zb->texture = texture; }

void zbPlotPoint(ZBufferSurface* zb, const RasterPoint* p) {
  if (p->x < 0 || p->y < 0 || p->x >= zb->width || p->y >= zb->height) return;
  uint16_t* depth = zb->depth + static_cast<int64_t>(p->y) * zb->width + p->x;
  // Compared before clamping, so that a point beyond the far end never passes.
  if ((p->z >> kZFractionBits) >= *depth) {
    *zb_pixel(zb, p->x, p->y) = zb_rgb565(p->r, p->g, p->b);
    *depth = zb_depth_of(p->z);
  }
}
