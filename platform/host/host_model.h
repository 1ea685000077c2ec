// Internal state of the GP2X host model, shared by the files of platform/host/ only.
//
// One model per process: upper memory (32 MB standing for physical 0x2000000-0x3FFFFFF), the
// system and blitter register blocks, the open model descriptors, the EEPROM, the blit log and the
// counters. Each hardware unit lives in its own file; registers have one write path per block.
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

// Storage of the one model. The model stands for hardware, which outlives every exit handler of
// the engine (the display clean-up, registered before main, restores the registers last of
// all), so it is never destroyed.
union HostModelSlot {
  HostModel object;
  HostModelSlot() : object() {}
  ~HostModelSlot() {}
};
extern HostModelSlot host_model_slot;

// The model, configured from the environment at its first use. Inline: every register access
// goes through it.
inline HostModel& host_model() {
  if (!host_model_slot.object.initialised) {
    host_model_reset_from_environment();
  }
  return host_model_slot.object;
}

// Reports misuse of the model (a model error) on standard error and counts it.
void host_model_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Opens a model descriptor for `device`.
int host_open_descriptor(HostDevice device);

// Whether `fd` is an open model descriptor of `device`.
bool host_descriptor_is(int fd, HostDevice device);

// Closes a model descriptor of `device`; reports a model error when it is not open.
void host_close_descriptor(int fd, HostDevice device, const char* what);

// Monotonic host clock in nanoseconds.
int64_t host_clock_ns();

// The one write path of the system registers (offset 2-aligned, inside the block).
void host_system_write(uint32_t offset, uint16_t value);

// A read of a system register as the processor sees it (status bits computed now).
uint16_t host_system_read(uint32_t offset);

// Performs the operation the blitter registers describe: the effect of writing 1 to the run
// register.
void host_blitter_run(HostModel& model);

// The one write path of the blitter registers (offset 4-aligned, inside the block). Inline, as
// the display writes a dozen registers for every operation.
inline void host_blitter_write(uint32_t offset, uint32_t value) {
  HostModel& model = host_model();
  if (offset == kBlitRun) {
    // The run register keeps no state: it reads as idle once the operation is done.
    if (value & 1u) {
      host_blitter_run(model);
    }
    return;
  }
  model.blitter[offset / 4] = value;
}

// A read of a blitter register as the processor sees it: the run register reads idle.
inline uint32_t host_blitter_read(uint32_t offset) {
  return offset == kBlitRun ? 0 : host_model().blitter[offset / 4];
}

// Writes the shown frame to the configured screenshot file (atomically); no-op when unset.
void host_write_screenshot();

// Fills the EEPROM for the configured identification.
void host_eeprom_reset();
