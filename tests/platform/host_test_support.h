// Small helpers shared by the host model tests: fresh model configurations, mapped register
// blocks, and a temporary folder.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/host/host_model_test_access.h"
#include "platform/platform.h"
#include "tests/support/test_folder.h"

// The model reset to `config`, with "/dev/mem" open and both register blocks mapped.
struct MappedModel {
  int fd = -1;
  volatile void* system = nullptr;
  volatile void* blitter = nullptr;

  explicit MappedModel(const HostModelConfig& config = HostModelConfig()) {
    host_model_reset(config);
    fd = platform_mem_open();
    system = platform_mem_map(fd, kPhysSystemRegisters, kSystemRegistersSize);
    blitter = platform_mem_map(fd, kPhysBlitterRegisters, kBlitterRegistersSize);
  }

  // Writes the shown frame's physical address in the order the display uses.
  void show(uint32_t phys) const {
    platform_reg_write16(system, 0x2912, static_cast<uint16_t>(phys));
    platform_reg_write16(system, 0x290E, static_cast<uint16_t>(phys));
    platform_reg_write16(system, 0x2914, static_cast<uint16_t>(phys >> 16));
    platform_reg_write16(system, 0x2910, static_cast<uint16_t>(phys >> 16));
  }
};

// A fresh temporary folder under the build tree.
inline std::string make_temp_dir() { return make_test_folder("platform"); }

// Clears every GP2X_* control of the process environment.
inline void clear_controls() {
  for (const char* name : {"GP2X_BUTTONS", "GP2X_BUTTONS_FILE", "GP2X_GPIO", "GP2X_SCREENSHOT",
                           "GP2X_VSYNC", "GP2X_MMUHACK", "GP2X_DEVICE_ID"}) {
    unsetenv(name);
  }
}
