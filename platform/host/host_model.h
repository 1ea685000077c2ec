// Internal state of the GP2X host model, shared by the files of platform/host/ only.
//
// One model per process: upper memory (32 MB standing for physical 0x2000000-0x3FFFFFF), the
// system and blitter register blocks, the open model descriptors, the EEPROM, the blit log and the
// counters. Each hardware unit lives in its own file; registers have one write path per block.
// The instance and its first use are in model_state.h, the blitter's write path in
// model_blitter.h.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/host_model_test_access.h"
#include "platform/platform.h"

// What a model descriptor stands for.
enum class HostDevice { kMem, kMmuhack, kGpio, kI2c };

// An open model descriptor.
struct HostDescriptor {
  int fd;
  HostDevice device;
};

// Size of the modelled identification EEPROM in bytes.
constexpr uint32_t kHostEepromSize = 256;
// Where the identification text starts in the EEPROM.
constexpr uint32_t kHostEepromIdOffset = 0x20;
// Length of the identification field.
constexpr uint32_t kHostDeviceIdLength = 24;

// System register offsets the model gives meaning to.
enum HostSystemRegister : uint32_t {
  kRegClockA = 0x0904,
  kRegClockB = 0x090A,
  kRegCpuClock = 0x0910,
  kRegVsyncStatus = 0x1182,
  kRegScanoutLowA = 0x290E,
  kRegScanoutHighA = 0x2910,
  kRegScanoutLowB = 0x2912,
  kRegScanoutHighB = 0x2914,
  kRegDisplayControl = 0x2920,
};

// Blitter register offsets.
enum HostBlitterRegister : uint32_t {
  kBlitDstControl = 0x00,
  kBlitDstAddress = 0x04,
  kBlitDstStride = 0x08,
  kBlitSrcControl = 0x0C,
  kBlitSrcAddress = 0x10,
  kBlitSrcStride = 0x14,
  kBlitPatternControl = 0x20,
  kBlitPatternFg = 0x24,
  kBlitPatternBg = 0x28,
  kBlitSize = 0x2C,
  kBlitRop = 0x30,
  kBlitRun = 0x34,
};

// The whole model.
struct HostModel {
  bool initialised = false;
  HostModelConfig config;
  uint8_t* window = nullptr;                       // upper memory
  uint16_t system[kSystemRegistersSize / 2] = {};  // stored system registers
  uint32_t blitter[kBlitterRegistersSize / 4] = {};
  uint32_t shown_address = 0;
  bool mmuhack_loaded = false;
  int64_t vsync_epoch_ns = 0;
  std::vector<HostDescriptor> descriptors;
  int next_fd = 0;
  uint8_t eeprom[kHostEepromSize] = {};
  uint32_t eeprom_position = 0;
  std::vector<HostBlitRecord> blit_log;
  HostModelCounters counters;
  bool reported_buttons_file = false;
  bool reported_screenshot = false;
};

// The one write path of the system registers (offset 2-aligned, inside the block).
void host_system_write(uint32_t offset, uint16_t value);

// A read of a system register as the processor sees it (status bits computed now).
uint16_t host_system_read(uint32_t offset);

// Writes the shown frame to the configured screenshot file (atomically); no-op when unset.
void host_write_screenshot();
