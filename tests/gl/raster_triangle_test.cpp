// The triangle fillers on small guarded surfaces: the fill rule on hand-made triangles (the
// 66-pixel triangle in every point order, a square split along its diagonal), the depth test,
// degenerate triangles, the textured fillers' colours and their flat fallback, and random
// triangles of every filler against the model of tests/gl/raster_model.h, pixel for pixel and
// depth for depth. Triangles far outside the surface, beyond 16-bit coordinates and with extreme
// values write nothing outside it.
#include "gl/raster_triangle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/gl/raster_model.h"
#include "tests/gl/raster_test_support.h"

namespace {

using raster_model::Fill;
using raster_test::GuardedSurface;
using raster_test::Image;

using Filler = void (*)(ZBufferSurface*, RasterPoint*, RasterPoint*, RasterPoint*);

struct Kind {
  Fill fill;
  Filler filler;
  const char* name;
};

// clang-format off
const Kind kKinds[] = {
    {Fill::kFlat, zbFillTriangleFlat, "flat"},
    {Fill::kSmooth, zbFillTriangleSmooth, "smooth"},
    {Fill::kTextured, zbFillTriangleTextured, "textured"},
    {Fill::kPerspective, zbFillTriangleTexturedPerspective, "perspective"},
};
// clang-format on

RasterPoint point(int32_t x, int32_t y, int32_t z, uint16_t r = 0, uint16_t g = 0, uint16_t b = 0) {
  return RasterPoint{x, y, z, 0, 0, r, g, b, 0, 0};
}

// z of the given 16-bit depth.
constexpr int32_t depth_z(int32_t depth) { return depth << kZFractionBits; }

// A 256 x 256 texture of one colour, or of random texels.
std::vector<uint16_t> texture_of(uint16_t texel) { return std::vector<uint16_t>(65536, texel); }
std::vector<uint16_t> random_texture(uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint16_t> t(65536);
  for (uint16_t& texel : t) texel = static_cast<uint16_t>(rng());
  return t;
}

std::string where(const Image& got, const Image& want) {
  for (int32_t y = 0; y < got.height; ++y) {
    for (int32_t x = 0; x < got.width; ++x) {
      const int64_t i = int64_t{y} * got.width + x;
      if (got.pixels[i] != want.pixels[i] || got.depth[i] != want.depth[i]) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "first difference at (%d, %d): pixel %04X depth %04X, "
                      "want %04X depth %04X",
                      x, y, got.pixels[i], got.depth[i], want.pixels[i], want.depth[i]);
        return text;
      }
    }
  }
  return "";
}

TEST(TriangleFill, The66PixelTriangleInEveryPointOrder) {
  // (0, 0), (0, 10), (10, 10): row y covers x 0 to y, so row 0 only x 0 and row 10 x 0 to 10.
  // Flat fills in the colour of the point sorted last: of two points on one row the one given
  // later, unless the third point comes between them in the input.
  constexpr uint16_t kA = 0xF800, kB = 0x07E0, kC = 0x001F, kTexel = 0xF810;  // the sprite key
  const RasterPoint a = point(0, 0, depth_z(7), kA, 0, 0);
  const RasterPoint b = point(0, 10, depth_z(7), 0, 0xFFFF, 0);
  const RasterPoint c = point(10, 10, depth_z(7), 0, 0, 0xFFFF);
  const struct {
    RasterPoint p0, p1, p2;
    uint16_t flat;
  } orders[] = {{a, b, c, kC}, {a, c, b, kB}, {b, a, c, kC},
                {b, c, a, kC}, {c, a, b, kB}, {c, b, a, kB}};
  const std::vector<uint16_t> texture = texture_of(kTexel);
  for (const Kind& kind : kKinds) {
    for (const auto& order : orders) {
      GuardedSurface surface(13, 12);  // odd width: each row ends in a padding pixel
      surface.load(Image(13, 12, 0x1111, 3));
      surface.zb()->texture = const_cast<uint16_t*>(texture.data());
      RasterPoint p[3] = {order.p0, order.p1, order.p2};
      if (kind.fill == Fill::kSmooth) {
        for (RasterPoint& q : p) q.r = 0x1234, q.g = 0x5678, q.b = 0x9ABC;
      }
      kind.filler(surface.zb(), &p[0], &p[1], &p[2]);

      const uint16_t color = kind.fill == Fill::kFlat     ? order.flat
                             : kind.fill == Fill::kSmooth ? zb_rgb565(0x1234, 0x5678, 0x9ABC)
                                                          : kTexel;
      Image want(13, 12, 0x1111, 3);
      for (int y = 0; y <= 10; ++y) {
        for (int x = 0; x <= y; ++x) want.pixel(x, y) = color, want.z(x, y) = 7;
      }
      const Image got = surface.image();
      EXPECT_EQ(std::count(got.depth.begin(), got.depth.end(), 7), 66) << kind.name;
      EXPECT_EQ(got.pixels, want.pixels) << kind.name << ": " << where(got, want);
      EXPECT_EQ(got.depth, want.depth) << kind.name;
      EXPECT_TRUE(surface.guards_intact()) << kind.name;
      if (kind.fill == Fill::kFlat && order.flat == kC) raster_test::save_png(got, "triangle66");
    }
  }
}

TEST(TriangleFill, SplitSquareSharesItsDiagonal) {
  // (0, 0)-(7, 7) split along the diagonal: both halves cover the diagonal (spans include their
  // right end). At equal depth the later half wins it; behind the stored depth it does not.
  constexpr uint16_t kUpper = 0xF800, kLower = 0x07E0;
  const struct {
    int32_t lower_depth;
    uint16_t diagonal;
    int32_t diagonal_depth;
  } cases[] = {{9, kLower, 9}, {8, kUpper, 9}, {10, kLower, 10}};
  for (const auto& c : cases) {
    for (const Kind& kind : {kKinds[0], kKinds[1]}) {
      GuardedSurface surface(9, 9);
      surface.load(Image(9, 9, 0, 0));
      RasterPoint upper[3] = {point(0, 0, depth_z(9), 0xFFFF, 0, 0),
                              point(7, 0, depth_z(9), 0xFFFF, 0, 0),
                              point(7, 7, depth_z(9), 0xFFFF, 0, 0)};
      RasterPoint lower[3] = {point(0, 0, depth_z(c.lower_depth), 0, 0xFFFF, 0),
                              point(7, 7, depth_z(c.lower_depth), 0, 0xFFFF, 0),
                              point(0, 7, depth_z(c.lower_depth), 0, 0xFFFF, 0)};
      kind.filler(surface.zb(), &upper[0], &upper[1], &upper[2]);
      kind.filler(surface.zb(), &lower[0], &lower[1], &lower[2]);

      Image want(9, 9, 0, 0);
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          want.pixel(x, y) = x > y ? kUpper : x < y ? kLower : c.diagonal;
          want.z(x, y) = x > y ? 9 : x < y ? c.lower_depth : c.diagonal_depth;
        }
      }
      const Image got = surface.image();
      EXPECT_EQ(got.pixels, want.pixels) << kind.name << " " << c.lower_depth << where(got, want);
      EXPECT_EQ(got.depth, want.depth) << kind.name << " " << c.lower_depth;
      EXPECT_TRUE(surface.guards_intact());
    }
  }
}

TEST(TriangleFill, PointsOnOneLineDrawNothing) {
  const struct {
    int32_t x0, y0, x1, y1, x2, y2;
  } lines[] = {{3, 3, 3, 3, 3, 3}, {0, 2, 5, 2, 9, 2}, {4, 0, 4, 6, 4, 8},
               {0, 0, 3, 3, 6, 6}, {0, 0, 4, 2, 8, 4}, {8, 1, 0, 5, 4, 3}};
  const std::vector<uint16_t> texture = texture_of(0xFFFF);
  for (const Kind& kind : kKinds) {
    for (const auto& l : lines) {
      GuardedSurface surface(10, 9);
      surface.load(Image(10, 9, 0, 0));
      surface.zb()->texture = const_cast<uint16_t*>(texture.data());
      RasterPoint p[3] = {point(l.x0, l.y0, 0, 0xFFFF, 0xFFFF, 0xFFFF),
                          point(l.x1, l.y1, 0, 0xFFFF, 0xFFFF, 0xFFFF),
                          point(l.x2, l.y2, 0, 0xFFFF, 0xFFFF, 0xFFFF)};
      kind.filler(surface.zb(), &p[0], &p[1], &p[2]);
      const Image got = surface.image();
      EXPECT_EQ(got.pixels, Image(10, 9, 0, 0).pixels) << kind.name << " " << l.x1 << "," << l.y1;
      EXPECT_TRUE(surface.guards_intact());
    }
  }
}

TEST(TriangleFill, DepthIsTakenUnsignedAndClampedTo16Bits) {
  // z >> 14 of z as an unsigned number, stored as at most 0xFFFF: depths beyond 16 bits and
  // negative z (beyond 31 bits unsigned) are nearest of all and store 0xFFFF.
  const struct {
    int32_t z;
    uint16_t stored;  // before
    bool drawn;
    uint16_t depth;  // after
  } cases[] = {{0x3FFFC000, 0xFFFF, true, 0xFFFF},  {0x40000000, 0xFFFF, true, 0xFFFF},
               {0x7FFFFFFF, 0xFFFF, true, 0xFFFF},  {-1, 0xFFFF, true, 0xFFFF},
               {INT32_MIN, 0xFFFF, true, 0xFFFF},   {0x3FFF0000, 0xFFFC, true, 0xFFFC},
               {0x3FFF0000, 0xFFFD, false, 0xFFFD}, {0x3FFEC000, 0xFFFC, false, 0xFFFC}};
  // The same triangle in the middle of a row and at its right end, where fewer than eight
  // pixels remain on the row.
  for (const Kind& kind : {kKinds[0], kKinds[1]}) {
    for (const auto& c : cases) {
      for (int32_t x : {0, 15}) {
        GuardedSurface surface(20, 6);
        surface.load(Image(20, 6, 0x1111, c.stored));
        RasterPoint p[3] = {point(x, 0, c.z, 0xFFFF, 0, 0), point(x + 4, 0, c.z, 0xFFFF, 0, 0),
                            point(x, 4, c.z, 0xFFFF, 0, 0)};
        kind.filler(surface.zb(), &p[0], &p[1], &p[2]);
        const Image got = surface.image();
        EXPECT_EQ(got.pixels[x], c.drawn ? 0xF800 : 0x1111) << kind.name << " " << c.z << " " << x;
        EXPECT_EQ(got.depth[x], c.depth) << kind.name << " " << c.z << " " << x;
      }
    }
  }
}

// A random triangle around a width x height surface: mostly on it, some corners beyond its
// edges, some slivers and flat tops and bottoms.
std::vector<RasterPoint> random_triangle(std::mt19937& rng, int32_t width, int32_t height,
                                         bool perspective) {
  std::uniform_int_distribution<int32_t> x_of(-12, width + 12), y_of(-12, height + 12);
  std::uniform_int_distribution<int32_t> z_of(perspective ? 1 : 0, (1 << 30) - 1);
  std::uniform_int_distribution<int32_t> component(0, 0xFFFF);
  std::uniform_int_distribution<int64_t> coordinate(-(int64_t{1} << 40), int64_t{1} << 40);
  std::uniform_int_distribution<int> shape(0, 9);
  std::vector<RasterPoint> p(3);
  for (RasterPoint& q : p) {
    q = RasterPoint{x_of(rng),
                    y_of(rng),
                    z_of(rng),
                    coordinate(rng),
                    coordinate(rng),
                    component(rng),
                    component(rng),
                    component(rng),
                    0,
                    0};
  }
  switch (shape(rng)) {
    case 0: p[1].y = p[0].y; break;                           // flat top or bottom
    case 1: p[2].x = p[0].x + 1, p[2].y = p[0].y + 1; break;  // sliver
    case 2: p[1].x = p[0].x; break;                           // vertical edge
    case 3:  // small texture coordinates, as meshes have them
      for (RasterPoint& q : p) q.s &= 0x3FFFFFF, q.t &= 0x3FFFFFFF;
      break;
    case 4:  // texture coordinates over the whole 64-bit range
      for (RasterPoint& q : p) {
        q.s = static_cast<int64_t>(uint64_t{rng()} << 32 | rng());
        q.t = static_cast<int64_t>(uint64_t{rng()} << 32 | rng());
      }
      break;
    default: break;
  }
  return p;
}

TEST(TriangleFill, RandomTrianglesMatchTheModel) {
  const std::vector<uint16_t> texture = random_texture(5);
  const struct { int32_t width, height, triangles; } surfaces[] = {{23, 17, 1200}, {61, 40, 300}};
  for (const Kind& kind : kKinds) {
    for (const auto& size : surfaces) {
      std::mt19937 rng(11 + size.width);
      Image start(size.width, size.height, 0, 0);
      for (uint16_t& d : start.depth) d = static_cast<uint16_t>(rng() & 0xFFFF);
      for (uint16_t& c : start.pixels) c = static_cast<uint16_t>(rng());
      GuardedSurface surface(size.width, size.height);
      surface.load(start);
      surface.zb()->texture = const_cast<uint16_t*>(texture.data());
      Image model = start;
      for (int i = 0; i < size.triangles; ++i) {
        std::vector<RasterPoint> p =
            random_triangle(rng, size.width, size.height, kind.fill == Fill::kPerspective);
        const std::vector<RasterPoint> want =
            raster_model::fill(&model, kind.fill, p, texture.data());
        kind.filler(surface.zb(), &p[0], &p[1], &p[2]);
        const Image got = surface.image();
        ASSERT_TRUE(got.pixels == model.pixels && got.depth == model.depth)
            << kind.name << " triangle " << i << " (" << p[0].x << "," << p[0].y << ") (" << p[1].x
            << "," << p[1].y << ") (" << p[2].x << "," << p[2].y << "): " << where(got, model);
        for (int k = 0; k < 3; ++k) {
          ASSERT_EQ(p[k].sz, want[k].sz) << kind.name << " " << i;
          ASSERT_EQ(p[k].tz, want[k].tz) << kind.name << " " << i;
        }
      }
      EXPECT_TRUE(surface.guards_intact()) << kind.name;
      raster_test::save_png(surface.image(),
                            std::string("random-") + kind.name + "-" + std::to_string(size.width));
    }
  }
}

TEST(TriangleFill, LargeTrianglesReachingFarOffTheSurfaceMatchTheModel) {
  // Corners hundreds of pixels off the surface: the rows and columns off it are jumped over.
  const std::vector<uint16_t> texture = random_texture(9);
  const struct {
    int32_t x0, y0, x1, y1, x2, y2;
  } triangles[] = {{-900, -700, 1100, 5, 10, 1300}, {45, -1200, -800, 20, 900, 31},
                   {-2000, 3, 2000, 17, -1500, 40}, {20, -3000, 21, 3000, 19, 25},
                   {-5000, 10, 5000, 11, 0, 12},    {35, -400, -30, 400, 60, 300}};
  for (const Kind& kind : kKinds) {
    std::mt19937 rng(2);
    for (const auto& t : triangles) {
      GuardedSurface surface(40, 30);
      Image model(40, 30, 0, 0);
      surface.load(model);
      surface.zb()->texture = const_cast<uint16_t*>(texture.data());
      std::vector<RasterPoint> p = {point(t.x0, t.y0, depth_z(100), 0, 0xFFFF, 0x4000),
                                    point(t.x1, t.y1, depth_z(30000), 0xFFFF, 0, 0x8000),
                                    point(t.x2, t.y2, depth_z(60000), 0x8000, 0x8000, 0xFFFF)};
      for (RasterPoint& q : p) q.s = rng() & 0xFFFFFFF, q.t = rng() & 0x3FFFFFFF;
      raster_model::fill(&model, kind.fill, p, texture.data());
      kind.filler(surface.zb(), &p[0], &p[1], &p[2]);
      const Image got = surface.image();
      EXPECT_TRUE(got.pixels == model.pixels && got.depth == model.depth)
          << kind.name << " (" << t.x0 << "," << t.y0 << "): " << where(got, model);
      EXPECT_NE(std::count(got.depth.begin(), got.depth.end(), 0), 40 * 30) << kind.name;
      EXPECT_TRUE(surface.guards_intact());
    }
  }
}

TEST(TriangleFill, WideTriangleBeyond16BitCoordinates) {
  // (-100000, 0), (100000, 0), (0, 20): row y runs from -100000 + 5000 y to 100000 - 5000 y,
  // so rows 0 to 19 cover the whole surface and row 20 only x 0; 16.16 edges would overflow.
  for (const Kind& kind : kKinds) {
    GuardedSurface surface(30, 24);
    surface.load(Image(30, 24, 0, 0));
    const std::vector<uint16_t> texture = texture_of(0x07E0);
    surface.zb()->texture = const_cast<uint16_t*>(texture.data());
    RasterPoint p[3] = {point(-100000, 0, depth_z(5), 0, 0xFFFF, 0),
                        point(100000, 0, depth_z(5), 0, 0xFFFF, 0),
                        point(0, 20, depth_z(5), 0, 0xFFFF, 0)};
    kind.filler(surface.zb(), &p[0], &p[1], &p[2]);
    Image want(30, 24, 0, 0);
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 30; ++x) want.pixel(x, y) = 0x07E0, want.z(x, y) = 5;
    }
    want.pixel(0, 20) = 0x07E0, want.z(0, 20) = 5;
    const Image got = surface.image();
    EXPECT_EQ(got.pixels, want.pixels) << kind.name << ": " << where(got, want);
    EXPECT_EQ(got.depth, want.depth) << kind.name;
    EXPECT_TRUE(surface.guards_intact());
  }
}

TEST(TriangleFill, TheSetUpTakesDoubledAreasBelow2To31ForATriangleAndItsMirrorImage) {
  // Over the whole surface: a doubled area of 2^31 - 2^15 fits the set-up's 32 bits, one of 2^31
  // does not (the far fillers take it), the triangle as its mirror image (whose corners, sorted
  // by y, run the other way).
  const struct {
    int32_t width;
    bool drawn;
  } sizes[] = {{65535, true}, {65536, false}};
  const std::vector<uint16_t> texture = texture_of(0xFFFF);
  for (const Kind& kind : kKinds) {
    for (const auto& size : sizes) {
      for (const bool mirrored : {false, true}) {
        GuardedSurface surface(10, 9);
        surface.load(Image(10, 9, 0, 0));
        surface.zb()->texture = const_cast<uint16_t*>(texture.data());
        const int32_t x = mirrored ? 10 : 0, across = mirrored ? -size.width : size.width;
        RasterPoint p[3] = {point(x, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF),
                            point(x + across, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF),
                            point(x, 32768, 0, 0xFFFF, 0xFFFF, 0xFFFF)};
        ASSERT_EQ(raster::fits_32_bits(raster::doubled_area(&p[0], &p[1], &p[2])), size.drawn);
        kind.filler(surface.zb(), &p[0], &p[1], &p[2]);
        const Image want(10, 9, size.drawn ? 0xFFFF : 0, 0);
        EXPECT_EQ(surface.image().pixels, want.pixels)
            << kind.name << " " << size.width << (mirrored ? " mirrored" : "");
        EXPECT_TRUE(surface.guards_intact());
      }
    }
  }
}

TEST(TriangleFill, ExtremeTrianglesWriteNothingOutsideTheSurface) {
  constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;
  const struct {
    int32_t x0, y0, x1, y1, x2, y2;
    // clang-format off
  } named[] = {
      {kMin, kMin, kMax, kMin, 0, kMax},    {kMin, 0, kMax, 1, 5, 2},
      {-1, -1, 20, -1, -1, 20},             {1 << 30, 0, -(1 << 30), 1, 0, 2},
      {-(1 << 30), 3, (1 << 30), 4, 7, 5},  {3, -(1 << 30), 4, 1 << 30, 5, 0},
      {-50000, -50000, 50000, -50000, 0, 50000},  // area beyond 32 bits: nothing
      {10, 10, 10, 10, kMax, kMax},         {0, 0, 9, 9, kMin, kMin},
  };
  // clang-format on
  std::mt19937 rng(4);
  std::uniform_int_distribution<int32_t> any(kMin, kMax), near(-40, 60);
  std::uniform_int_distribution<int64_t> any64(INT64_MIN, INT64_MAX);
  const int32_t picks[] = {kMin, kMin + 1, -(1 << 30), -65536, -1,      0,
                           1,    19,       20,         65536,  1 << 30, kMax};
  std::uniform_int_distribution<int> pick(0, 11), how(0, 2);
  auto coordinate = [&]() {
    const int h = how(rng);
    return h == 0 ? picks[pick(rng)] : h == 1 ? near(rng) : any(rng);
  };
  const std::vector<uint16_t> texture = random_texture(3);
  for (const Kind& kind : kKinds) {
    GuardedSurface surface(19, 13);
    surface.load(Image(19, 13, 0, 0));
    surface.zb()->texture = const_cast<uint16_t*>(texture.data());
    for (const auto& t : named) {
      RasterPoint p[3] = {point(t.x0, t.y0, any(rng), 0xFFFF, 0, 0), point(t.x1, t.y1, any(rng)),
                          point(t.x2, t.y2, any(rng))};
      kind.filler(surface.zb(), &p[0], &p[1], &p[2]);
      EXPECT_TRUE(surface.guards_intact()) << kind.name << " " << t.x0 << "," << t.y0;
    }
    for (int i = 0; i < 3000; ++i) {
      RasterPoint p[3];
      for (RasterPoint& q : p) {
        q = RasterPoint{coordinate(), coordinate(), any(rng), any64(rng), any64(rng),
                        any(rng),     any(rng),     any(rng), 0,          0};
      }
      kind.filler(surface.zb(), &p[0], &p[1], &p[2]);
    }
    EXPECT_TRUE(surface.guards_intact()) << kind.name;
  }
}

TEST(TriangleFill, TexturedFillersWithoutATextureFillFlat) {
  std::mt19937 rng(8);
  for (const Kind& kind : {kKinds[2], kKinds[3]}) {
    GuardedSurface surface(23, 17), flat(23, 17);
    for (int i = 0; i < 200; ++i) {
      std::vector<RasterPoint> p = random_triangle(rng, 23, 17, false);
      std::vector<RasterPoint> q = p;
      for (RasterPoint& r : p) r.sz = 1.5f, r.tz = -2.5f;
      kind.filler(surface.zb(), &p[0], &p[1], &p[2]);
      zbFillTriangleFlat(flat.zb(), &q[0], &q[1], &q[2]);
      for (const RasterPoint& r : p) {
        ASSERT_EQ(r.sz, 1.5f) << kind.name;
        ASSERT_EQ(r.tz, -2.5f) << kind.name;
      }
    }
    EXPECT_EQ(surface.image().pixels, flat.image().pixels) << kind.name;
    EXPECT_EQ(surface.image().depth, flat.image().depth) << kind.name;
  }
}

TEST(TriangleFill, PerspectiveAtEqualDepthFollowsTheAffineTexels) {
  // With the same z at all three points the perspective correction changes nothing: every texel
  // is the affine filler's or a neighbour of it (the coordinates are recovered in floats). Large
  // depths are where a coarse reciprocal of z would shrink the texture.
  std::vector<uint16_t> texture(65536);
  for (int i = 0; i < 65536; ++i) texture[i] = static_cast<uint16_t>(i);  // row << 8 | column
  for (int32_t z : {depth_z(3), depth_z(1000), depth_z(40000), depth_z(65000)}) {
    GuardedSurface perspective(64, 48), affine(64, 48);
    perspective.load(Image(64, 48, 0, 0));
    affine.load(Image(64, 48, 0, 0));
    perspective.zb()->texture = affine.zb()->texture = texture.data();
    RasterPoint p[3] = {point(0, 0, z), point(63, 2, z), point(5, 47, z)};
    p[0].s = 0, p[0].t = 0;
    p[1].s = int64_t{250} << 14, p[1].t = int64_t{10} << 22;
    p[2].s = int64_t{20} << 14, p[2].t = int64_t{240} << 22;
    RasterPoint q[3] = {p[0], p[1], p[2]};
    zbFillTriangleTexturedPerspective(perspective.zb(), &p[0], &p[1], &p[2]);
    zbFillTriangleTextured(affine.zb(), &q[0], &q[1], &q[2]);
    const Image got = perspective.image(), want = affine.image();
    int drawn = 0;
    for (size_t i = 0; i < got.pixels.size(); ++i) {
      if (want.depth[i] == 0) continue;
      ++drawn;
      const int column = got.pixels[i] & 255, row = got.pixels[i] >> 8;
      const int want_column = want.pixels[i] & 255, want_row = want.pixels[i] >> 8;
      ASSERT_LE(std::abs(column - want_column), 1) << z << " at " << i;
      ASSERT_LE(std::abs(row - want_row), 1) << z << " at " << i;
    }
    EXPECT_GT(drawn, 1000) << z;
  }
}

}  // namespace
