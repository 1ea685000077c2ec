// The blitter operations: every one writes its registers, waits until the blitter is idle,
// starts it, and follows with the dummy blit.
#include "display/display_internal.h"
#include "display/gp2x_display.h"
#include "platform/platform.h"

namespace {

void write(uint32_t offset, uint32_t value) {
  platform_reg_write32(blitter_registers, offset, value);
}

uint32_t destination_address(int32_t x, int32_t y) {
  // Wrapping address arithmetic, as the hardware does; the low two bits are the odd-x flag's.
  uint32_t a = back_phys + static_cast<uint32_t>(y) * kScreenStride + static_cast<uint32_t>(x) * 2u;
  return a & ~3u;
}

uint32_t size_word(int32_t width, int32_t height) {
  return static_cast<uint32_t>(width) | (static_cast<uint32_t>(height) << 16);
}

// The dummy blit follows every operation at once.
void run_then_dummy() {
  blitter_wait_idle();
  blitter_start();
  blitter_load_dummy();
  blitter_wait_idle();
  blitter_start();
}

void copy(uint32_t source_phys, int32_t sx, int32_t sy, int32_t source_stride, int32_t dx,
          int32_t dy, int32_t width, int32_t height, uint32_t raster_operation) {
  write(kBltDstControl, 0x20u | ((dx & 1) ? 0x10u : 0u));
  write(kBltDstAddress, destination_address(dx, dy));
  write(kBltDstStride, kScreenStride);
  const uint32_t source = source_phys +
                          static_cast<uint32_t>(sy) * static_cast<uint32_t>(source_stride) +
                          static_cast<uint32_t>(sx) * 2u;
  // The odd-x flag tells the blitter that the first pixel is the upper half of a 32-bit word.
  // With a row length that is not a multiple of 4 bytes (a surface of odd width) that depends
  // on the row as well as on x, so it is taken from the address itself.
  write(kBltSrcControl, 0x1A0u | ((source & 2u) ? 0x10u : 0u));
  write(kBltSrcAddress, source & ~3u);
  write(kBltSrcStride, static_cast<uint32_t>(source_stride));
  write(kBltPatternControl, 0);
  write(kBltSize, size_word(width, height));
  write(kBltRasterOperation, raster_operation);
  run_then_dummy();
}

}  // namespace

void blitter_start() { write(kBltRun, 1); }

void blitter_wait_idle() {
  while (platform_reg_read32(blitter_registers, kBltRun) & 1u) {
    __asm__ volatile("nop\n\tnop\n\tnop\n\tnop");
  }
}

void blitter_load_dummy() {
  write(kBltDstControl, 0x60);
  write(kBltDstAddress, front_phys);
  write(kBltSrcControl, 0x100);
  write(kBltSrcAddress, front_phys);
  write(kBltPatternControl, 0);
  write(kBltSize, size_word(8, 1));
  write(kBltRasterOperation, 0x3AA);
}

void blit_copy(uint32_t source_phys, int32_t sx, int32_t sy, int32_t source_stride, int32_t dx,
               int32_t dy, int32_t width, int32_t height) {
  copy(source_phys, sx, sy, source_stride, dx, dy, width, height, 0x7CC);
}

void blit_copy_keyed(uint32_t source_phys, int32_t sx, int32_t sy, int32_t source_stride,
                     int32_t dx, int32_t dy, int32_t width, int32_t height, uint16_t key) {
  copy(source_phys, sx, sy, source_stride, dx, dy, width, height,
       0xFCCu | (static_cast<uint32_t>(key) << 16));
}

void blit_fill(int32_t x, int32_t y, int32_t width, int32_t height, uint16_t colour) {
  write(kBltDstControl, 0x20u | ((x & 1) ? 0x10u : 0u));
  write(kBltDstAddress, destination_address(x, y));
  write(kBltDstStride, kScreenStride);
  write(kBltSrcControl, 0);
  write(kBltPatternControl, 0x30);
  write(kBltPatternForeground, colour);
  write(kBltPatternBackground, colour);
  write(kBltSize, size_word(width, height));
  write(kBltRasterOperation, 0x7F0);
  run_then_dummy();
}

void blit_dummy() {
  blitter_load_dummy();
  blitter_wait_idle();
  blitter_start();
}

void Gp2xDisplay::ClearBackBuffer() {
  write(kBltDstControl, 0x20);
  write(kBltDstAddress, back_phys);
  write(kBltDstStride, kScreenStride);
  write(kBltPatternControl, 0x30);
  write(kBltPatternForeground, 0);
  write(kBltPatternBackground, 0);
  write(kBltSize, size_word(kScreenWidth, kScreenHeight));
  write(kBltRasterOperation, 0x3F0);
  run_then_dummy();
}
