// Register offsets and fixed values of the display and the blitter; for the display's own
// files only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "display/gp2x_display.h"

// System registers (16-bit), byte offsets in the 64 KB block.
constexpr uint32_t REG_CLOCK_CONTROL = 0x0904;  // bit 10 set at open
constexpr uint32_t REG_CLOCK_ENABLE = 0x090A;   // 0xFFFF at open
constexpr uint32_t REG_CPU_CLOCK = 0x0910;
constexpr uint32_t REG_VSYNC_STATUS = 0x1182;   // bit 4: vertical sync
constexpr uint32_t REG_SHOWN_LOW_A = 0x290E;
constexpr uint32_t REG_SHOWN_HIGH_A = 0x2910;
constexpr uint32_t REG_SHOWN_LOW_B = 0x2912;
constexpr uint32_t REG_SHOWN_HIGH_B = 0x2914;
constexpr uint32_t REG_VSYNC_POLARITY = 0x2920;  // bit 6

constexpr uint16_t VSYNC_STATUS_BIT = 0x10;
constexpr uint16_t VSYNC_POLARITY_BIT = 0x40;
constexpr uint16_t CPU_CLOCK_240_MHZ = 0x5904;
constexpr uint16_t CPU_CLOCK_200_MHZ = 0x4904;

// Blitter registers (32-bit), byte offsets in the 256-byte block.
constexpr uint32_t BLT_DST_CONTROL = offsetof(BlitterRegisters, destination_control);
constexpr uint32_t BLT_DST_ADDRESS = offsetof(BlitterRegisters, destination_address);
constexpr uint32_t BLT_DST_STRIDE = offsetof(BlitterRegisters, destination_stride);
constexpr uint32_t BLT_SRC_CONTROL = offsetof(BlitterRegisters, source_control);
constexpr uint32_t BLT_SRC_ADDRESS = offsetof(BlitterRegisters, source_address);
constexpr uint32_t BLT_SRC_STRIDE = offsetof(BlitterRegisters, source_stride);
constexpr uint32_t BLT_PATTERN_CONTROL = offsetof(BlitterRegisters, pattern_control);
constexpr uint32_t BLT_PATTERN_FOREGROUND = offsetof(BlitterRegisters, pattern_foreground);
constexpr uint32_t BLT_PATTERN_BACKGROUND = offsetof(BlitterRegisters, pattern_background);
constexpr uint32_t BLT_SIZE = offsetof(BlitterRegisters, size);
constexpr uint32_t BLT_RASTER_OPERATION = offsetof(BlitterRegisters, raster_operation);
constexpr uint32_t BLT_RUN = offsetof(BlitterRegisters, run);

// Frame-buffer geometry.
constexpr int32_t SCREEN_WIDTH = 320;
constexpr int32_t SCREEN_HEIGHT = 240;
constexpr uint32_t SCREEN_STRIDE = 640;

// Starts the operation the blitter registers describe, without waiting first.
void blitter_start();
// Busy-polls until the blitter is idle.
void blitter_wait_idle();
// Writes the dummy blit's registers.
void blitter_load_dummy();
