// The model's blitter against a small independent reference: copies, keyed copies, fills and
// general raster operations at even and odd x with odd strides, and refused operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "tests/platform/host_test_support.h"
#include "tests/support/captured_output.h"

namespace {

constexpr uint32_t kSrcBase = 0x02100000;  // source area, physical
constexpr uint32_t kDstBase = 0x02400000;  // destination area, physical
constexpr uint32_t kAreaBytes = 0x40000;

// One rectangle operation in pixel coordinates, as a caller of the blitter thinks of it.
struct Op {
  uint32_t src_stride, dst_stride;  // bytes
  uint32_t sx, sy, dx, dy, w, h;
  uint32_t rop;  // low 8 bits: raster operation
  bool keyed;
  // Only consulted when keyed is true: a source pixel equal to it leaves its destination pixel
  // untouched.
  uint16_t key;
  uint16_t colour;  // pattern colour
};

// Reads the pixel at a byte offset little-endian, low byte first; the caller keeps byte + 1 inside
// the area.
uint16_t get(const std::vector<uint8_t>& area, uint64_t byte) {
  return static_cast<uint16_t>(area[byte] | (area[byte + 1] << 8));
}

// Stores v low byte first, the inverse of get.
void put(std::vector<uint8_t>& area, uint64_t byte, uint16_t v) {
  area[byte] = static_cast<uint8_t>(v);
  area[byte + 1] = static_cast<uint8_t>(v >> 8);
}

// The raster operations the reference knows, written out as formulas.
uint16_t reference_rop(uint32_t rop, uint16_t p, uint16_t s, uint16_t d) {
  // Each case computes over pattern p, source s and destination d. A code not listed fails the
  // running test through ADD_FAILURE and yields 0, so a rop used by a test needs a case here
  // first.
  switch (rop) {
    case 0xCC: return s;
    case 0xF0: return p;
    case 0xAA: return d;
    case 0x66: return s ^ d;
    case 0x5A: return p ^ d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x33: return static_cast<uint16_t>(~s);
    case 0xC0: return p & s;
    case 0x0F: return static_cast<uint16_t>(~p);
    case 0x00: return 0;
    case 0xFF: return 0xFFFF;
    default: ADD_FAILURE() << "no reference for rop " << rop; return 0;
  }
}

void reference(const Op& op, const std::vector<uint8_t>& src, std::vector<uint8_t>& dst) {
  // Offsets are computed in 64 bits so that a row index times a stride cannot wrap, whatever
  // values the test draws.
  for (uint32_t y = 0; y < op.h; y++) {
    for (uint32_t x = 0; x < op.w; x++) {
      uint64_t s_at = uint64_t{op.sy + y} * op.src_stride + uint64_t{op.sx + x} * 2;
      uint64_t d_at = uint64_t{op.dy + y} * op.dst_stride + uint64_t{op.dx + x} * 2;
      uint16_t s = get(src, s_at);
      // The key is compared with the raw source pixel before the raster operation, so a keyed
      // pixel leaves the destination exactly as it was, whatever the rop.
      if (op.keyed && s == op.key) {
        continue;
      }
      put(dst, d_at, reference_rop(op.rop, op.colour, s, get(dst, d_at)));
    }
  }
}

// The operation with source and destination in the same area: each row's source is read
// whole before the row is written, as the blitter does.
void reference_in_place(const Op& op, std::vector<uint8_t>& area) {
  // Buffering the whole row first matters when the destination overlaps the source to its right:
  // with dx = sx + 1, a pixel-by-pixel copy would smear the first source pixel along the row.
  std::vector<uint16_t> row(op.w);
  for (uint32_t y = 0; y < op.h; y++) {
    for (uint32_t x = 0; x < op.w; x++) {
      row[x] = get(area, uint64_t{op.sy + y} * op.src_stride + uint64_t{op.sx + x} * 2);
    }
    for (uint32_t x = 0; x < op.w; x++) {
      uint64_t d_at = uint64_t{op.dy + y} * op.dst_stride + uint64_t{op.dx + x} * 2;
      if (op.keyed && row[x] == op.key) {
        continue;
      }
      put(area, d_at, reference_rop(op.rop, op.colour, row[x], get(area, d_at)));
    }
  }
}

// Starts the operation through the registers, as the display does.
void start(const MappedModel& m, const Op& op, uint32_t src_base = kSrcBase,
           uint32_t dst_base = kDstBase) {
  // Worked example from the log test: sx 3, sy 2 and stride 640 give kSrcBase + 1286; 1286 & 2 is
  // 2, so the odd bit is set and the address rounded down by 2 is written.
  uint32_t src = src_base + op.sy * op.src_stride + op.sx * 2;
  uint32_t dst = dst_base + op.dy * op.dst_stride + op.dx * 2;
  // The odd-x bit marks a start address that is 2 above a multiple of 4.
  platform_reg_write32(m.blitter, 0x00, 0x20 | ((dst & 2) ? 0x10 : 0));
  platform_reg_write32(m.blitter, 0x04, dst & ~3u);
  platform_reg_write32(m.blitter, 0x08, op.dst_stride);
  platform_reg_write32(m.blitter, 0x0C, 0x1A0 | ((src & 2) ? 0x10 : 0));
  platform_reg_write32(m.blitter, 0x10, src & ~3u);
  platform_reg_write32(m.blitter, 0x14, op.src_stride);
  platform_reg_write32(m.blitter, 0x20, 0x30);
  platform_reg_write32(m.blitter, 0x24, op.colour);
  platform_reg_write32(m.blitter, 0x28, op.colour);
  // Width goes in the low half and height in the high half.
  platform_reg_write32(m.blitter, 0x2C, op.w | (op.h << 16));
  // Keyed operations add 0x800 and place the key in the upper 16 bits: a keyed copy with key
  // 0xF810 gives 0xF8100FCC.
  uint32_t rop = 0x700 | op.rop | (op.keyed ? (0x800u | (uint32_t{op.key} << 16)) : 0u);
  platform_reg_write32(m.blitter, 0x30, rop);
  // Waits while bit 0 of the register at 0x34 is set, then writes 1 there to start; check and the
  // other tests read memory as soon as this returns.
  while (platform_reg_read32(m.blitter, 0x34) & 1) {
  }
  platform_reg_write32(m.blitter, 0x34, 1);
}

// Returns a copy, so a later comparison sees the area as it was at this call.
std::vector<uint8_t> area_of(uint32_t phys) {
  const uint8_t* p = host_model_memory(phys, kAreaBytes);
  return std::vector<uint8_t>(p, p + kAreaBytes);
}

class HostBlitter : public ::testing::Test {
 protected:
  MappedModel model;
  // A fixed seed draws the same operations on every run, so a failure reproduces.
  std::mt19937 rng{12345};

  // Both bounds are inclusive.
  uint32_t pick(uint32_t lo, uint32_t hi) {
    return std::uniform_int_distribution<uint32_t>(lo, hi)(rng);
  }

  // Fills both areas with random pixels drawn from a few values, so keys occur often.
  void randomise(uint16_t key) {
    for (uint32_t base : {kSrcBase, kDstBase}) {
      uint8_t* p = host_model_memory(base, kAreaBytes);
      for (uint32_t i = 0; i < kAreaBytes; i += 2) {
        // About one pixel in four is the key (pick(0, 3) == 0); the rest may still equal it by
        // chance.
        uint16_t v = (pick(0, 3) == 0) ? key : static_cast<uint16_t>(pick(0, 0xFFFF));
        std::memcpy(p + i, &v, 2);
      }
    }
  }

  // The choices keep every row inside its stride: with src_stride 200 bytes (100 pixels) and w 90,
  // sx is at most 10. The farthest byte lies below 360 rows of 402 bytes, 144720, well inside the
  // 0x40000-byte area.
  Op random_op(uint32_t rop, bool keyed) {
    Op op;
    // Strides of an odd number of pixels (not a multiple of 4 bytes) as well as even ones.
    op.src_stride = 2 * pick(100, 201);
    op.dst_stride = 2 * pick(100, 201);
    op.w = pick(1, 90);
    op.h = pick(1, 60);
    op.sx = pick(0, op.src_stride / 2 - op.w);
    op.dx = pick(0, op.dst_stride / 2 - op.w);
    op.sy = pick(0, 300);
    op.dy = pick(0, 300);
    op.rop = rop;
    op.keyed = keyed;
    op.key = 0xF810;
    op.colour = static_cast<uint16_t>(pick(0, 0xFFFF));
    return op;
  }

  // Runs `op` on the model and on the reference and compares both whole areas.
  void check(const Op& op) {
    // The expectation is built from snapshots taken before the model runs, so a model that changed
    // the source cannot alter it.
    std::vector<uint8_t> src = area_of(kSrcBase);
    std::vector<uint8_t> expected = area_of(kDstBase);
    reference(op, src, expected);
    start(model, op);
    ASSERT_EQ(area_of(kSrcBase), src) << "the source changed";
    std::vector<uint8_t> got = area_of(kDstBase);
    ASSERT_TRUE(got == expected) << "rop " << op.rop << " keyed " << op.keyed << " at src " << op.sx
                                 << "," << op.sy << " dst " << op.dx << "," << op.dy << " size "
                                 << op.w << "x" << op.h << " strides " << op.src_stride << "/"
                                 << op.dst_stride;
  }
};

TEST_F(HostBlitter, RandomCopiesMatchTheReference) {
  // Each check runs on the area the previous one left; model and reference stay in step because
  // each check compares whole areas.
  randomise(0xF810);
  for (int i = 0; i < 200; i++) {
    check(random_op(0xCC, false));
  }
  // The counters show that each start ran exactly one operation and none was refused.
  EXPECT_EQ(host_model_counters().blits, 200u);
  EXPECT_EQ(host_model_counters().blits_refused, 0u);
}

TEST_F(HostBlitter, RandomKeyedCopiesSkipKeyPixels) {
  randomise(0xF810);
  for (int i = 0; i < 200; i++) {
    check(random_op(0xCC, true));
  }
}

TEST_F(HostBlitter, KeyedCopyWithoutKeyPixelsCopiesAll) {
  randomise(0x1234);  // the key below never occurs... except by chance; clear it out
  uint8_t* p = host_model_memory(kSrcBase, kAreaBytes);
  // Any source pixel equal to 0xF810 becomes 0xF811, so the keyed copy below finds no key pixel at
  // all.
  for (uint32_t i = 0; i < kAreaBytes; i += 2) {
    uint16_t v;
    std::memcpy(&v, p + i, 2);
    if (v == 0xF810) {
      v = 0xF811;
      std::memcpy(p + i, &v, 2);
    }
  }
  Op op = random_op(0xCC, true);
  check(op);
  // A plain copy over the area the keyed copy left rewrites each destination pixel with its source
  // pixel; if nothing changes, the keyed copy had already written every pixel.
  Op plain = op;
  plain.keyed = false;
  std::vector<uint8_t> expected = area_of(kDstBase);
  reference(plain, area_of(kSrcBase), expected);
  EXPECT_TRUE(area_of(kDstBase) == expected);
}

TEST_F(HostBlitter, RandomFillsAndRasterOperations) {
  randomise(0xF810);
  // Twenty random operations for each code the reference knows; 0xF0, 0x00 and 0xFF ignore the
  // source, and 0xAA leaves the destination as it was.
  for (uint32_t rop : {0xF0u, 0xAAu, 0x66u, 0x5Au, 0x88u, 0xEEu, 0x33u, 0xC0u, 0x00u, 0xFFu}) {
    for (int i = 0; i < 20; i++) {
      check(random_op(rop, false));
    }
  }
}

// Keyed operations other than the copy, and constant results, beside the copy and fill paths.
TEST_F(HostBlitter, RandomKeyedRasterOperationsAndConstantFills) {
  randomise(0xF810);
  for (uint32_t rop : {0xF0u, 0xAAu, 0x66u, 0x0Fu}) {
    for (bool keyed : {true, false}) {
      for (int i = 0; i < 20; i++) {
        check(random_op(rop, keyed));
      }
    }
  }
}

// Source and destination in the same area, overlapping in either direction, within a row and
// across rows.
TEST_F(HostBlitter, RandomOverlappingCopiesReadEachSourceRowFirst) {
  randomise(0xF810);
  for (int i = 0; i < 300; i++) {
    // i % 3 picks the kind: 0 an unkeyed copy, 1 a keyed copy, 2 a keyed exclusive-or. Every other
    // operation shares one stride, so that its rows line up exactly.
    Op op = random_op(i % 3 == 2 ? 0x66 : 0xCC, i % 3 != 0);
    if (i % 2 == 0) op.dst_stride = op.src_stride;
    // The smaller stride bounds x, so that the rectangle fits in both the source and the
    // destination rows.
    const uint32_t max_x = std::min(op.src_stride, op.dst_stride) / 2 - op.w;
    op.sx = pick(0, max_x);
    // dx lands within 8 pixels either side of sx and never goes below zero in unsigned arithmetic:
    // sx 3 gives 3 + pick(0, 16) - 3, that is 0 to 16, then clamped to max_x.
    op.dx = std::min<uint32_t>(max_x, op.sx + pick(0, 16) - std::min<uint32_t>(op.sx, 8));
    op.sy = pick(4, 200);
    // sy starts at 4, so dy, in sy - 4 to sy + 4, never wraps below zero.
    op.dy = op.sy + pick(0, 8) - 4;
    std::vector<uint8_t> expected = area_of(kDstBase);
    reference_in_place(op, expected);
    // Both bases are the destination area, so source and destination overlap.
    start(model, op, kDstBase, kDstBase);
    ASSERT_TRUE(area_of(kDstBase) == expected)
        << "rop " << op.rop << " keyed " << op.keyed << " src " << op.sx << "," << op.sy << " dst "
        << op.dx << "," << op.dy << " size " << op.w << "x" << op.h << " strides " << op.src_stride
        << "/" << op.dst_stride;
  }
}

TEST_F(HostBlitter, LogRecordsTheRegistersAndResolvedAddresses) {
  // Fields in declaration order: strides 640 and 642, source 3,2, destination 5,7, size 10x4, a
  // keyed copy with key 0xF810, pattern 0.
  Op op{640, 642, 3, 2, 5, 7, 10, 4, 0xCC, true, 0xF810, 0};
  start(model, op);
  ASSERT_EQ(host_model_blit_log().size(), 1u);
  const HostBlitRecord& r = host_model_blit_log()[0];
  // The log holds unaligned addresses: the model adds back the 2 marked by the odd bit, giving
  // 2*640 + 3*2 = 1286 above kSrcBase.
  EXPECT_EQ(r.src_phys, kSrcBase + 2 * 640 + 3 * 2);
  EXPECT_EQ(r.dst_phys, kDstBase + 7 * 642 + 5 * 2);
  EXPECT_EQ(r.width, 10u);
  EXPECT_EQ(r.height, 4u);
  // 0x700 | 0xCC | 0x800 with the key above it, as start builds it.
  EXPECT_EQ(r.rop, 0xFCCu | (0xF810u << 16));
  // 0x1A0 plus the odd bit 0x10, because the source address is 2 above a multiple of 4.
  EXPECT_EQ(r.src_control, 0x1B0u);
  EXPECT_TRUE(r.performed);
  EXPECT_EQ(platform_reg_read32(model.blitter, 0x34) & 1, 0u);
  host_model_clear_blit_log();
  EXPECT_TRUE(host_model_blit_log().empty());
}

// Operations that would touch memory outside upper memory: refused, reported, nothing written.
TEST_F(HostBlitter, OperationsOutsideTheWindowAreRefused) {
  struct Case {
    const char* name;
    uint32_t dst, src, rop, w, h, stride;
  };
  // Worked numbers: 240 rows of 640 bytes from 0x03FFF000 reach 0x04024800; the fourth case's
  // second row starts at 0x04000180; 0x8AA is keyed, so its source is read for the key even though
  // the result is the destination; a stride of 0x80000000 puts the second row 2 GiB above
  // kDstBase.
  const Case cases[] = {
      {"destination runs past the top", 0x03FFF000, kSrcBase, 0xCC, 320, 240, 640},
      {"destination below the window", 0x01FFFF00, kSrcBase, 0xF0, 16, 1, 640},
      {"source below the window", kDstBase, 0x00100000, 0xCC, 16, 16, 640},
      {"source runs past the top in its last row", kDstBase, 0x03FFFF00, 0xCC, 64, 2, 640},
      {"keyed copy reads the source", kDstBase, 0x01000000, 0x8AA, 4, 4, 640},
      {"huge stride", kDstBase, kSrcBase, 0xF0, 1, 3, 0x80000000},
  };
  // Filling both areas first gives the comparisons below contents that any stray write would
  // visibly change.
  randomise(0);
  for (const Case& c : cases) {
    host_model_clear_blit_log();
    std::vector<uint8_t> dst_before = area_of(kDstBase);
    // Snapshot of the top 64 KiB of upper memory, where an operation running past the top would
    // write first.
    const uint8_t* top = host_model_memory(0x03FF0000, 0x10000);
    std::vector<uint8_t> top_before(top, top + 0x10000);
    uint64_t errors = host_model_counters().model_errors;
    // The registers are written directly, with no odd bit, so each address reaches the model
    // exactly as the case gives it.
    platform_reg_write32(model.blitter, 0x00, 0x20);
    platform_reg_write32(model.blitter, 0x04, c.dst);
    platform_reg_write32(model.blitter, 0x08, c.stride);
    platform_reg_write32(model.blitter, 0x0C, 0x1A0);
    platform_reg_write32(model.blitter, 0x10, c.src);
    platform_reg_write32(model.blitter, 0x14, c.stride);
    platform_reg_write32(model.blitter, 0x24, 0x1234);
    platform_reg_write32(model.blitter, 0x2C, c.w | (c.h << 16));
    platform_reg_write32(model.blitter, 0x30, 0x700 | c.rop);
    // Capture starts just before the starting write, so only the refusal's message is collected.
    capture_stderr();
    platform_reg_write32(model.blitter, 0x34, 1);
    std::string err = captured_stderr();
    EXPECT_NE(err.find("refused"), std::string::npos) << c.name << ": " << err;
    ASSERT_EQ(host_model_blit_log().size(), 1u) << c.name;
    EXPECT_FALSE(host_model_blit_log()[0].performed) << c.name;
    EXPECT_EQ(host_model_counters().model_errors, errors + 1) << c.name;
    EXPECT_TRUE(area_of(kDstBase) == dst_before) << c.name;
    EXPECT_TRUE(std::memcmp(top, top_before.data(), top_before.size()) == 0) << c.name;
  }
}

TEST_F(HostBlitter, DestinationEndingAtTheWindowTopIsPerformed) {
  // The last pixel of upper memory is 0x3FFFFFE.
  uint32_t dst = 0x04000000 - 640 * 2;
  platform_reg_write32(model.blitter, 0x00, 0x20);
  platform_reg_write32(model.blitter, 0x04, dst);
  platform_reg_write32(model.blitter, 0x08, 640);
  // Source control 0 and rop 0x7F0 make a pattern fill with the colour written at 0x24, so no
  // source address is needed.
  platform_reg_write32(model.blitter, 0x0C, 0);
  platform_reg_write32(model.blitter, 0x24, 0xBEEF);
  platform_reg_write32(model.blitter, 0x2C, 320 | (2 << 16));
  platform_reg_write32(model.blitter, 0x30, 0x7F0);
  platform_reg_write32(model.blitter, 0x34, 1);
  EXPECT_EQ(host_model_pixel(0x03FFFFFE), 0xBEEF);
  EXPECT_EQ(host_model_pixel(dst), 0xBEEF);
  // The pixel just before the rectangle stays 0, so the fill started at dst and not below it.
  EXPECT_EQ(host_model_pixel(dst - 2), 0);
  EXPECT_EQ(host_model_counters().blits_refused, 0u);
}

TEST_F(HostBlitter, WritingZeroToRunDoesNothing) {
  platform_reg_write32(model.blitter, 0x2C, 8 | (1 << 16));
  platform_reg_write32(model.blitter, 0x30, 0x7F0);
  // Only a write with bit 0 set starts an operation, as start does; writing 0 leaves the counter
  // at zero.
  platform_reg_write32(model.blitter, 0x34, 0);
  EXPECT_EQ(host_model_counters().blits, 0u);
}

}  // namespace
