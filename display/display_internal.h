// The display's internals: the register blocks and their offsets, fixed values, and the steps
// that the display's own files share. For the display's files (and its tests) only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "display/gp2x_display.h"

// Hardware layout of the blitter's register block (32-bit registers).
struct BlitterRegisters {
  uint32_t destination_control;  // 0x00: 0x20, | 0x10 for an odd destination x
  uint32_t destination_address;  // 0x04: physical, rounded down to 4 bytes
  uint32_t destination_stride;   // 0x08: bytes
  uint32_t source_control;       // 0x0C: 0x1A0, | 0x10 for an odd source x
  uint32_t source_address;       // 0x10: physical, rounded down to 4 bytes
  uint32_t source_stride;        // 0x14: bytes
  uint32_t unused_18;
  uint32_t unused_1c;
  uint32_t pattern_control;     // 0x20: 0x30 for fills
  uint32_t pattern_foreground;  // 0x24
  uint32_t pattern_background;  // 0x28
  uint32_t size;                // 0x2C: width | height << 16
  uint32_t raster_operation;    // 0x30: ternary code in the low 8 bits, key in the top 16
  uint32_t run;                 // 0x34: write 1 to start; bit 0 reads 1 while busy
};
static_assert(offsetof(BlitterRegisters, run) == 0x34, "blitter register layout");

// The system register block (64 KB of 16-bit registers from physical 0xC0000000).
extern volatile void* soc_registers;
// The blitter register block (from physical 0xE0020000).
extern volatile BlitterRegisters* blitter_registers;
// Bit 6 of system register 0x2920, read at open: the level of vertical sync to wait for.
extern int32_t vsync_polarity;
// System registers 0x0904 and 0x090A as found at open.
extern uint16_t saved_clock_registers[2];

// System registers (16-bit), byte offsets in the 64 KB block.
constexpr uint32_t kRegClockControl = 0x0904;  // bit 10 set at open
constexpr uint32_t kRegClockEnable = 0x090A;   // 0xFFFF at open
constexpr uint32_t kRegCpuClock = 0x0910;
constexpr uint32_t kRegVsyncStatus = 0x1182;  // bit 4: vertical sync
constexpr uint32_t kRegShownLowA = 0x290E;
constexpr uint32_t kRegShownHighA = 0x2910;
constexpr uint32_t kRegShownLowB = 0x2912;
constexpr uint32_t kRegShownHighB = 0x2914;
constexpr uint32_t kRegVsyncPolarity = 0x2920;  // bit 6

constexpr uint16_t kVsyncStatusBit = 0x10;
constexpr uint16_t kVsyncPolarityBit = 0x40;
constexpr uint16_t kCpuClock240Mhz = 0x5904;
constexpr uint16_t kCpuClock200Mhz = 0x4904;

// Blitter registers (32-bit), byte offsets in the 256-byte block.
constexpr uint32_t kBltDstControl = offsetof(BlitterRegisters, destination_control);
constexpr uint32_t kBltDstAddress = offsetof(BlitterRegisters, destination_address);
constexpr uint32_t kBltDstStride = offsetof(BlitterRegisters, destination_stride);
constexpr uint32_t kBltSrcControl = offsetof(BlitterRegisters, source_control);
constexpr uint32_t kBltSrcAddress = offsetof(BlitterRegisters, source_address);
constexpr uint32_t kBltSrcStride = offsetof(BlitterRegisters, source_stride);
constexpr uint32_t kBltPatternControl = offsetof(BlitterRegisters, pattern_control);
constexpr uint32_t kBltPatternForeground = offsetof(BlitterRegisters, pattern_foreground);
constexpr uint32_t kBltPatternBackground = offsetof(BlitterRegisters, pattern_background);
constexpr uint32_t kBltSize = offsetof(BlitterRegisters, size);
constexpr uint32_t kBltRasterOperation = offsetof(BlitterRegisters, raster_operation);
constexpr uint32_t kBltRun = offsetof(BlitterRegisters, run);

// Frame-buffer geometry.
constexpr int32_t kScreenWidth = 320;
constexpr int32_t kScreenHeight = 240;
constexpr uint32_t kScreenStride = 640;

// Starts the operation the blitter registers describe, without waiting first.
void blitter_start();
// Busy-polls until the blitter is idle.
void blitter_wait_idle();
// Writes the dummy blit's registers.
void blitter_load_dummy();

// Blitter fill of a back-buffer rectangle.
void blit_fill(int32_t x, int32_t y, int32_t width, int32_t height, uint16_t colour);
// The dummy blit alone (8 x 1 pixels of the shown buffer left unchanged).
void blit_dummy();
// The flip without the alpha reset.
void flip_buffers();
// Flips once more when the shown buffer is not the one at 0x3101000.
void restore_front_buffer();
// Writes the CPU clock register for a clock in MHz.
void set_cpu_clock(int32_t mhz);
// Turns a screen-sized RGB565 picture in place by 90 degrees counter-clockwise.
void rotate_screen_90(uint16_t* picture);
