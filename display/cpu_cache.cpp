// Cache maintenance before the processor reads what the blitter wrote (ARM920T: 8 segments of
// 64 entries in the data cache).
#include <cstdint>

#include "display/gp2x_display.h"
#include "platform/platform.h"

void flush_cpu_caches() {
  platform_cache_drain_write_buffer();
  for (uint32_t segment = 0; segment < 8; ++segment) {
    for (uint32_t entry = 0; entry < 64; ++entry) {
      platform_cache_clean_invalidate_dcache_entry((entry << 26) | (segment << 5));
    }
  }
  platform_cache_invalidate_all();
}
