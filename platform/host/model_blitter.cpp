// The 2D blitter of the model. Registers are stored as written; writing 1 to the run register
// performs the operation they describe at once on upper memory, so the busy bit always reads 0.
//
// Addresses are rounded down to 4 bytes, plus 2 when the control word's odd-x bit is set. The
// pixel value is the ternary raster operation of the low 8 bits of the raster register applied to
// pattern, source and destination (bit index pattern << 2 | source << 1 | destination); the
// pattern is the solid foreground colour. With the key bit, source pixels equal to the key colour
// (top 16 bits) leave the destination as it is. Each row's source is read before the row is
// written. An operation that would touch memory outside upper memory is refused and reported.
#include <cstring>

#include "platform/host/host_model.h"

namespace {

constexpr uint32_t kOddXBit = 0x10;
constexpr uint32_t kKeyBit = 0x800;
constexpr uint32_t kRunBit = 0x1;
// Length of the log before its older half is dropped.
constexpr size_t kBlitLogLimit = 65536;
constexpr uint32_t kMaxWidth = 0xFFFF;

uint32_t resolve(uint32_t address, uint32_t control) {
  return (address & ~3u) + ((control & kOddXBit) ? 2u : 0u);
}

// Whether a ternary raster operation depends on pattern, source or destination.
bool uses_pattern(uint32_t rop) { return (((rop >> 4) ^ rop) & 0x0F) != 0; }
bool uses_source(uint32_t rop) { return (((rop >> 2) ^ rop) & 0x33) != 0; }
bool uses_destination(uint32_t rop) { return (((rop >> 1) ^ rop) & 0x55) != 0; }

uint16_t ternary(uint32_t rop, uint16_t p, uint16_t s, uint16_t d) {
  switch (rop) {
    case 0xCC: return s;
    case 0xF0: return p;
    case 0xAA: return d;
    default: break;
  }
  uint32_t result = 0;
  for (uint32_t i = 0; i < 8; i++) {
    if ((rop >> i) & 1u) {
      uint32_t term = ((i & 4u) ? p : ~p) & ((i & 2u) ? s : ~s) & ((i & 1u) ? d : ~d);
      result |= term;
    }
  }
  return static_cast<uint16_t>(result);
}

// Whether the rows of an operation lie wholly inside upper memory.
bool inside_window(uint32_t start, uint32_t stride, uint32_t width, uint32_t height) {
  uint64_t first = start;
  uint64_t last_end = first + uint64_t{height - 1} * stride + uint64_t{width} * 2;
  return first >= kPhysUpperMemory && last_end <= uint64_t{kPhysUpperMemory} + kUpperMemorySize;
}

void append_log(HostModel& model, const HostBlitRecord& record) {
  if (model.blit_log.size() >= kBlitLogLimit) {
    model.blit_log.erase(model.blit_log.begin(),
                         model.blit_log.begin() + static_cast<long>(kBlitLogLimit / 2));
  }
  model.blit_log.push_back(record);
}

void run(HostModel& model) {
  const uint32_t* r = model.blitter;
  HostBlitRecord rec;
  rec.dst_control = r[kBlitDstControl / 4];
  rec.dst_address = r[kBlitDstAddress / 4];
  rec.dst_stride = r[kBlitDstStride / 4];
  rec.src_control = r[kBlitSrcControl / 4];
  rec.src_address = r[kBlitSrcAddress / 4];
  rec.src_stride = r[kBlitSrcStride / 4];
  rec.pattern_control = r[kBlitPatternControl / 4];
  rec.pattern_fg = r[kBlitPatternFg / 4];
  rec.pattern_bg = r[kBlitPatternBg / 4];
  rec.size = r[kBlitSize / 4];
  rec.rop = r[kBlitRop / 4];
  rec.dst_phys = resolve(rec.dst_address, rec.dst_control);
  rec.src_phys = resolve(rec.src_address, rec.src_control);
  rec.width = rec.size & kMaxWidth;
  rec.height = rec.size >> 16;
  rec.performed = true;
  model.counters.blits++;

  uint32_t rop = rec.rop & 0xFF;
  bool keyed = (rec.rop & kKeyBit) != 0;
  uint16_t key = static_cast<uint16_t>(rec.rop >> 16);
  bool reads_source = uses_source(rop) || keyed;
  if (rec.width == 0 || rec.height == 0) {
    append_log(model, rec);
    return;
  }
  bool dst_ok = inside_window(rec.dst_phys, rec.dst_stride, rec.width, rec.height);
  bool src_ok = !reads_source || inside_window(rec.src_phys, rec.src_stride, rec.width, rec.height);
  if (!dst_ok || !src_ok) {
    rec.performed = false;
    model.counters.blits_refused++;
    append_log(model, rec);
    host_model_error("blit of %u x %u refused: %s at 0x%08X (stride %u) leaves upper memory",
                     rec.width, rec.height, dst_ok ? "source" : "destination",
                     dst_ok ? rec.src_phys : rec.dst_phys, dst_ok ? rec.src_stride : rec.dst_stride);
    return;
  }
  append_log(model, rec);

  uint16_t pattern = static_cast<uint16_t>(rec.pattern_fg);
  bool pattern_used = uses_pattern(rop);
  bool dest_used = uses_destination(rop);
  static uint16_t src_row[kMaxWidth];
  static uint16_t dst_row[kMaxWidth];
  const size_t row_bytes = size_t{rec.width} * 2;
  for (uint32_t y = 0; y < rec.height; y++) {
    uint8_t* dst = model.window + (rec.dst_phys - kPhysUpperMemory) + uint64_t{y} * rec.dst_stride;
    if (reads_source) {
      const uint8_t* src =
          model.window + (rec.src_phys - kPhysUpperMemory) + uint64_t{y} * rec.src_stride;
      std::memcpy(src_row, src, row_bytes);
    }
    if (rop == 0xCC && !keyed) {
      std::memcpy(dst, src_row, row_bytes);
      continue;
    }
    std::memcpy(dst_row, dst, row_bytes);
    for (uint32_t x = 0; x < rec.width; x++) {
      uint16_t s = reads_source ? src_row[x] : 0;
      if (keyed && s == key) {
        continue;
      }
      dst_row[x] = ternary(rop, pattern_used ? pattern : 0, s, dest_used ? dst_row[x] : 0);
    }
    std::memcpy(dst, dst_row, row_bytes);
  }
}

}  // namespace

void host_blitter_write(uint32_t offset, uint32_t value) {
  HostModel& model = host_model();
  if (offset == kBlitRun) {
    // The run register keeps no state: it reads as idle once the operation is done.
    if (value & kRunBit) {
      run(model);
    }
    return;
  }
  model.blitter[offset / 4] = value;
}

uint32_t host_blitter_read(uint32_t offset) {
  if (offset == kBlitRun) {
    return 0;
  }
  return host_model().blitter[offset / 4];
}
