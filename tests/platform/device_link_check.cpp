// The device back end linked into a program on the build host, so that a function of the
// hardware seam missing from it fails the build. The program is never run: it would open the
// real devices.
#include "platform/platform.h"

namespace {

using Function = void (*)();

}  // namespace

int main() {
  volatile Function seam[] = {
      reinterpret_cast<Function>(&platform_mem_open),
      reinterpret_cast<Function>(&platform_mem_close),
      reinterpret_cast<Function>(&platform_mem_map),
      reinterpret_cast<Function>(&platform_mem_unmap),
      reinterpret_cast<Function>(&platform_reg_read16),
      reinterpret_cast<Function>(&platform_reg_write16),
      reinterpret_cast<Function>(&platform_reg_read32),
      reinterpret_cast<Function>(&platform_reg_write32),
      reinterpret_cast<Function>(&platform_mmuhack_open),
      reinterpret_cast<Function>(&platform_mmuhack_close),
      reinterpret_cast<Function>(&platform_mmuhack_load),
      reinterpret_cast<Function>(&platform_cache_drain_write_buffer),
      reinterpret_cast<Function>(&platform_cache_clean_invalidate_dcache_entry),
      reinterpret_cast<Function>(&platform_cache_invalidate_all),
      reinterpret_cast<Function>(&platform_gpio_open),
      reinterpret_cast<Function>(&platform_gpio_read),
      reinterpret_cast<Function>(&platform_gpio_close),
      reinterpret_cast<Function>(&platform_i2c_open),
      reinterpret_cast<Function>(&platform_i2c_write),
      reinterpret_cast<Function>(&platform_i2c_read),
      reinterpret_cast<Function>(&platform_i2c_close),
  };
  (void)seam;
  return 0;
}
