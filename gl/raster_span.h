// The pixel loops of the triangle fillers: one row's depth-tested pixels, clipped to the surface.
// Internal to the triangle fillers.
//
// Along a row z steps by a constant (wrapping); a pixel whose depth (z >> 14, z unsigned, clamped
// to 0xFFFF) is at least the stored one writes its colour and its depth. A row is drawn in
// groups of eight pixels counted from its left end x1, each computed in vector lanes (the compiler
// maps them onto the host's vector registers, or onto plain registers where there are none). A
// group whose eight pixels lie on the surface row is tested and written as one vector, its lanes
// beyond the row's end masked off (they keep the values they had); the others, at the surface's
// left and right edges, lane by lane.
#pragma once

#include <cstdint>
#include <cstring>

#include "gl/raster_triangle_setup.h"

namespace raster {

// Lanes of 32 and of 16 bits: eight pixels are two Lanes32 of z (or of any 32-bit quantity) and
// one Lanes16 of depths or colours.
typedef uint32_t Lanes32 __attribute__((vector_size(16)));
typedef int32_t SignedLanes32 __attribute__((vector_size(16)));
typedef uint16_t Lanes16 __attribute__((vector_size(16)));
typedef int16_t SignedLanes16 __attribute__((vector_size(16)));
constexpr int64_t kLanes = 8;

// A 32-bit quantity of eight pixels: lanes 0-3 and 4-7.
struct Octet {
  Lanes32 low, high;

  void add(uint32_t d) {
    low += d;
    high += d;
  }
  // The low 16 bits of each lane: the even 16-bit halves of the lanes (a converting narrow
  // costs several times more shuffles on the host).
  Lanes16 narrow() const {
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "low halves come first");
    return __builtin_shufflevector(reinterpret_cast<Lanes16>(low), reinterpret_cast<Lanes16>(high),
                                   0, 2, 4, 6, 8, 10, 12, 14);
  }
};

// A 32-bit quantity stepping by d per pixel, wrapping: the offsets {0, d, ..., 7 d} of eight
// lanes from the first one, and the step 8 d from one group to the next. Made once per triangle.
struct LaneSteps {
  uint32_t d, d8;
  Octet offsets;

  explicit LaneSteps(uint32_t step)
      : d(step),
        d8(8 * step),
        offsets{Lanes32{0, step, 2 * step, 3 * step},
                Lanes32{4 * step, 5 * step, 6 * step, 7 * step}} {}
  // The lanes of a group whose first pixel has the value v.
  Octet at(uint32_t v) const { return {offsets.low + v, offsets.high + v}; }
};

inline Lanes16 splat16(uint16_t v) { return Lanes16{v, v, v, v, v, v, v, v}; }

// The 16-bit depths of four z in their lanes' low halves: z >> 14, clamped to 0xFFFF (a depth
// beyond 16 bits sets the whole lane).
inline Lanes32 depth_lanes(Lanes32 z) {
  const Lanes32 d = z >> kZFractionBits;
  // Below 2^18, so a signed comparison will do.
  return d | reinterpret_cast<Lanes32>(reinterpret_cast<SignedLanes32>(d) > 0xFFFF);
}

// Whether any lane is set.
inline bool any(Lanes16 lanes) {
  uint64_t halves[2];
  std::memcpy(halves, &lanes, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// The current group of eight pixels at z written as one vector at pixels and depth; only the
// lanes of mask (all ones) may change. Where colours are dear (Groups::kSkipHidden), they are asked
// of groups only when a pixel passes; where they are cheap, the test would cost more than it saves.
template <typename Groups>
inline void write_group(uint16_t* pixels, uint16_t* depth, const Octet& z, Groups& groups,
                        Lanes16 mask) {
  const Lanes16 near = Octet{depth_lanes(z.low), depth_lanes(z.high)}.narrow();
  Lanes16 stored;
  std::memcpy(&stored, depth, sizeof stored);
  const Lanes16 pass = reinterpret_cast<Lanes16>(near >= stored) & mask;
  if (Groups::kSkipHidden && !any(pass)) return;
  const Lanes16 colors = groups.colors();
  Lanes16 old;
  std::memcpy(&old, pixels, sizeof old);
  const Lanes16 kept = (near & pass) | (stored & ~pass);
  const Lanes16 out = (colors & pass) | (old & ~pass);
  std::memcpy(depth, &kept, sizeof kept);
  std::memcpy(pixels, &out, sizeof out);
}

// The mask of the first count lanes.
inline Lanes16 first_lanes(int64_t count) {
  const SignedLanes16 lane = {0, 1, 2, 3, 4, 5, 6, 7};
  return reinterpret_cast<Lanes16>(lane < static_cast<int16_t>(count));
}

// Lanes first to end - 1 of the current group at z, one by one; lane 0 lies at column `column`
// of the rows.
template <typename Groups>
inline void write_lanes(uint16_t* pixels, uint16_t* depth, int64_t column, const Octet& z,
                        Groups& groups, int64_t first, int64_t end) {
  uint32_t zs[kLanes];
  uint16_t colors[kLanes];
  std::memcpy(zs, &z.low, sizeof z.low);
  std::memcpy(zs + 4, &z.high, sizeof z.high);
  const Lanes16 lanes = groups.colors();
  std::memcpy(colors, &lanes, sizeof colors);
  for (int64_t k = first; k < end; ++k) {
    const uint32_t d = depth_of(zs[k]);
    const int64_t x = column + k;
    if (d >= depth[x]) {
      depth[x] = static_cast<uint16_t>(d);
      pixels[x] = colors[k];
    }
  }
}

// Draws the columns x1 to x2 of one row that lie on a surface of the given width. groups gives
// the pixels of the row in groups of eight from x1: first(k) moves to the group starting k pixels
// right of x1 (k a multiple of 8) and next() to the following one, each giving the group's z;
// colors() gives the current group's colours and kSkipHidden says whether they are worth skipping.
// A group cut by the surface's left edge goes lane by lane, whole groups as vectors, and the last,
// shorter one as a masked vector when its eight pixels still lie on the row. Always inlined into
// the filler's row, whose loop it is (a filler drawing near and far triangles calls it twice).
template <typename Groups>
[[gnu::always_inline]] inline void draw_row(uint16_t* pixels, uint16_t* depth, int64_t x1,
                                            int64_t x2, int32_t width, Groups& groups) {
  const int64_t first = x1 > 0 ? x1 : 0;
  const int64_t last = x2 < width - 1 ? x2 : int64_t{width} - 1;
  if (last < first) return;
  // Pixels from x1: the first and one past the last on the surface.
  const int64_t begin = first - x1, end = last - x1 + 1;
  int64_t k = begin & ~(kLanes - 1);
  Octet z = groups.first(k);
  if (k < begin) {
    write_lanes(pixels, depth, x1 + k, z, groups, begin - k, end - k < kLanes ? end - k : kLanes);
    k += kLanes;
    if (k >= end) return;
    z = groups.next();
  }
  // Up to end, which is at most the surface's width from x1, eight pixels lie on the row.
  const Lanes16 all = splat16(0xFFFF);
  while (k + kLanes <= end) {
    write_group(pixels + x1 + k, depth + x1 + k, z, groups, all);
    k += kLanes;
    if (k >= end) return;
    z = groups.next();
  }
  if (x1 + k + kLanes <= width) {
    write_group(pixels + x1 + k, depth + x1 + k, z, groups, first_lanes(end - k));
  } else {
    write_lanes(pixels, depth, x1 + k, z, groups, 0, end - k);
  }
}

// Rows of at most one group's pixels that lie wholly on the surface are drawn pixel by pixel,
// each pixel with the values its lane of the group would have: for the one or two pixels most
// rows of small triangles have, the lanes cost more than they save.
inline bool short_row(int64_t x1, int64_t x2, int32_t width) {
  return x1 >= 0 && x2 < width && x2 - x1 < kLanes;
}

// The depth test of one pixel at z, its depth written when it passes (then true).
inline bool pass_depth(uint16_t* depth, uint32_t z) {
  const uint32_t d = depth_of(z);
  if (d < *depth) return false;
  *depth = static_cast<uint16_t>(d);
  return true;
}

// The smooth filler's colour accumulator: red in bits 22-31, blue in 12-20, green in 0-10, each
// with its fraction bits; bits 11 and 21 are cleared after every addition so that no carry runs
// from one component into the next.
constexpr uint32_t kColorFields = 0xFFDFF7FF;
constexpr uint32_t kColorPixel = 0xF81F07E0;

// The accumulator after k steps: each field advances on its own, modulo its width.
inline uint32_t packed_advance(uint32_t acc, uint32_t step, uint64_t k) {
  uint32_t result = 0;
  const struct {
    int shift;
    uint32_t mask;
  } fields[3] = {{0, 0x7FF}, {12, 0x1FF}, {22, 0x3FF}};
  for (const auto& f : fields) {
    const uint64_t a = (acc >> f.shift) & f.mask;
    const uint64_t s = (step >> f.shift) & f.mask;
    result |= static_cast<uint32_t>((a + k * s) & f.mask) << f.shift;
  }
  return result;
}

// The accumulator's step as eight lanes: since the fields advance on their own, lane k of a
// group is (its first pixel's accumulator + k steps) AND kColorFields, and the next group is 8
// steps on.
struct PackedSteps {
  uint32_t step, step8;
  Octet offsets;

  explicit PackedSteps(uint32_t s) : step(s), step8(0), offsets{} {
    // Adding two accumulators and masking adds each field on its own.
    uint32_t k[9] = {0};
    for (int i = 1; i < 9; ++i) k[i] = (k[i - 1] + s) & kColorFields;
    offsets = {Lanes32{k[0], k[1], k[2], k[3]}, Lanes32{k[4], k[5], k[6], k[7]}};
    step8 = k[8];
  }
  Octet at(uint32_t acc) const {
    return {(offsets.low + acc) & kColorFields, (offsets.high + acc) & kColorFields};
  }
  Octet next(const Octet& a) const {
    return {(a.low + step8) & kColorFields, (a.high + step8) & kColorFields};
  }
};

// The RGB565 pixel of an accumulator.
inline uint16_t packed_pixel(uint32_t acc) {
  const uint32_t bits = acc & kColorPixel;
  return static_cast<uint16_t>(bits | (bits >> 16));
}

// The RGB565 pixels of eight accumulators.
inline Lanes16 packed_pixels(const Octet& acc) {
  const Lanes32 low = acc.low & kColorPixel, high = acc.high & kColorPixel;
  return Octet{low | (low >> 16), high | (high >> 16)}.narrow();
}

// The texel of texture coordinates s, t: row (t >> 22) AND 255, column (s >> 14) AND 255. Only
// the low 32 bits of s and t matter, so rows step them in 32 bits.
inline uint32_t texel_index(uint32_t s, uint32_t t) {
  return ((t & 0x3FC00000u) | (s & 0x3FC000u)) >> 14;
}

// The eight texels of s, t stepping by ds, dt, fetched one by one (a vector of indices would
// have to be taken apart again for the fetches).
inline Lanes16 texels(const uint16_t* texture, uint32_t s, uint32_t t, uint32_t ds, uint32_t dt) {
  auto next = [&]() {
    const uint16_t texel = texture[texel_index(s, t)];
    s += ds;
    t += dt;
    return texel;
  };
  // Braced lists are evaluated left to right.
  return Lanes16{next(), next(), next(), next(), next(), next(), next(), next()};
}

}  // namespace raster
