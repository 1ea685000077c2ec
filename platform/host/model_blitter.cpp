// The 2D blitter of the model. Registers are stored as written; writing 1 to the run register
// performs the operation they describe at once on upper memory, so the busy bit always reads 0.
//
// Addresses are rounded down to 4 bytes, plus 2 when the control word's odd-x bit is set. The
// pixel value is the ternary raster operation of the low 8 bits of the raster register applied to
// pattern, source and destination (bit index pattern << 2 | source << 1 | destination); the
// pattern is the solid foreground colour. With the key bit, source pixels equal to the key colour
// (top 16 bits) leave the destination as it is. Each row's source is read before the row is
// written. An operation that would touch memory outside upper memory is refused and reported.
// The operations the display issues (plain and keyed copies, fills, the dummy blit) take paths
// of their own, whole rows or eight pixels at a time, beside the general pixel-by-pixel one.
#include "platform/host/model_blitter.h"

#include <cstring>

#include "platform/host/host_model.h"
#include "platform/host/model_state.h"

namespace {

constexpr uint32_t kOddXBit = 0x10;
constexpr uint32_t kKeyBit = 0x800;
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

// Bytes from the first pixel of an operation's rows to the end of its last row.
uint64_t span(uint32_t stride, uint32_t width, uint32_t height) {
  return uint64_t{height - 1} * stride + uint64_t{width} * 2;
}

// Whether the rows of an operation lie wholly inside upper memory.
bool inside_window(uint32_t start, uint32_t stride, uint32_t width, uint32_t height) {
  uint64_t first = start;
  uint64_t last_end = first + span(stride, width, height);
  return first >= kPhysUpperMemory && last_end <= uint64_t{kPhysUpperMemory} + kUpperMemorySize;
}

// Eight pixels at a time; the compiler maps this onto the host's vector registers.
typedef uint16_t PixelLanes __attribute__((vector_size(16)));
constexpr uint32_t kLanes = sizeof(PixelLanes) / 2;

// Rows of the operation being performed, held while a row is computed.
uint16_t src_row[kMaxWidth];
uint16_t dst_row[kMaxWidth];

// All key lanes set to the key colour.
PixelLanes key_lanes(uint16_t key) {
  PixelLanes keys;
  for (uint32_t i = 0; i < kLanes; i++) keys[i] = key;
  return keys;
}

// The keyed copy of one row into a destination row it does not overlap: every source pixel
// other than the key replaces the destination pixel.
inline void keyed_copy_row(uint8_t* dst, const uint8_t* src, uint32_t width, uint16_t key,
                           PixelLanes keys) {
  uint32_t x = 0;
  for (; x + kLanes <= width; x += kLanes) {
    PixelLanes s, d;
    std::memcpy(&s, src + x * 2, sizeof s);
    std::memcpy(&d, dst + x * 2, sizeof d);
    const PixelLanes skip = (PixelLanes)(s == keys);
    d = (d & skip) | (s & ~skip);
    std::memcpy(dst + x * 2, &d, sizeof d);
  }
  for (; x < width; x++) {
    uint16_t s;
    std::memcpy(&s, src + x * 2, 2);
    if (s != key) std::memcpy(dst + x * 2, &s, 2);
  }
}

// Any operation, pixel by pixel through the ternary code; each row's source and destination
// are read before the row is written.
void general_rows(const HostBlitRecord& rec, uint8_t* dst_base, const uint8_t* src_base,
                  uint32_t rop, bool keyed, uint16_t key, uint16_t pattern) {
  const bool reads_source = src_base != nullptr;
  const bool dest_used = uses_destination(rop);
  const size_t row_bytes = size_t{rec.width} * 2;
  for (uint32_t y = 0; y < rec.height; y++) {
    uint8_t* dst = dst_base + uint64_t{y} * rec.dst_stride;
    if (reads_source) std::memcpy(src_row, src_base + uint64_t{y} * rec.src_stride, row_bytes);
    std::memcpy(dst_row, dst, row_bytes);
    for (uint32_t x = 0; x < rec.width; x++) {
      uint16_t s = reads_source ? src_row[x] : 0;
      if (keyed && s == key) {
        continue;
      }
      dst_row[x] = ternary(rop, pattern, s, dest_used ? dst_row[x] : 0);
    }
    std::memcpy(dst, dst_row, row_bytes);
  }
}

// Performs a checked operation. The operations the display issues (copies, keyed copies,
// fills and the dummy blit) take a path of their own; each gives the bytes the general path
// would.
void perform(HostModel& model, const HostBlitRecord& rec, uint32_t rop, bool keyed, uint16_t key,
             bool reads_source) {
  uint8_t* const dst_base = model.window + (rec.dst_phys - kPhysUpperMemory);
  const uint8_t* const src_base =
      reads_source ? model.window + (rec.src_phys - kPhysUpperMemory) : nullptr;
  const uint16_t pattern = uses_pattern(rop) ? static_cast<uint16_t>(rec.pattern_fg) : 0;
  const size_t row_bytes = size_t{rec.width} * 2;
  if (rop == 0xAA) {
    // The destination stays as it is, keyed or not.
    return;
  }
  if (!reads_source && !uses_destination(rop)) {
    // Every pixel gets the same value: one row is built, then copied to each row.
    const uint16_t value = ternary(rop, pattern, 0, 0);
    for (uint32_t x = 0; x < rec.width; x++) dst_row[x] = value;
    for (uint32_t y = 0; y < rec.height; y++) {
      std::memcpy(dst_base + uint64_t{y} * rec.dst_stride, dst_row, row_bytes);
    }
    return;
  }
  if (rop == 0xCC && !keyed) {
    // memmove reads the whole source row before it writes, as the blitter does.
    for (uint32_t y = 0; y < rec.height; y++) {
      std::memmove(dst_base + uint64_t{y} * rec.dst_stride, src_base + uint64_t{y} * rec.src_stride,
                   row_bytes);
    }
    return;
  }
  if (rop == 0xCC) {
    const PixelLanes keys = key_lanes(key);
    const uint8_t* const dst_end = dst_base + span(rec.dst_stride, rec.width, rec.height);
    const uint8_t* const src_end = src_base + span(rec.src_stride, rec.width, rec.height);
    const bool apart = src_end <= dst_base || dst_end <= src_base;
    for (uint32_t y = 0; y < rec.height; y++) {
      uint8_t* dst = dst_base + uint64_t{y} * rec.dst_stride;
      const uint8_t* src = src_base + uint64_t{y} * rec.src_stride;
      // A source row that overlaps its destination row is read whole first.
      if (!apart && src < dst + row_bytes && dst < src + row_bytes) {
        std::memcpy(src_row, src, row_bytes);
        src = reinterpret_cast<const uint8_t*>(src_row);
      }
      keyed_copy_row(dst, src, rec.width, key, keys);
    }
    return;
  }
  general_rows(rec, dst_base, src_base, rop, keyed, key, pattern);
}

void append_log(HostModel& model, const HostBlitRecord& record) {
  if (model.blit_log.size() >= kBlitLogLimit) {
    model.blit_log.erase(model.blit_log.begin(),
                         model.blit_log.begin() + static_cast<long>(kBlitLogLimit / 2));
  }
  model.blit_log.push_back(record);
}

}  // namespace

void host_blitter_run(HostModel& model) {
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
                     dst_ok ? rec.src_phys : rec.dst_phys,
                     dst_ok ? rec.src_stride : rec.dst_stride);
    return;
  }
  append_log(model, rec);

  perform(model, rec, rop, keyed, key, reads_source);
}
