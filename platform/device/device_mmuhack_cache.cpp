// The device back end's MMU-hack module check and its load command, and the ARM920T cache
// operations through coprocessor 15. Off ARM (a build host) the cache operations compile to
// nothing, since the device back end only runs on the handheld.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/device/device_open.h"
#include "platform/platform.h"

int platform_mmuhack_open() { return device_open("/dev/mmuhack", O_RDWR); }

void platform_mmuhack_close(int fd) { close(fd); }

int platform_mmuhack_load() { return std::system("/sbin/insmod mmuhack.o"); }

void platform_cache_drain_write_buffer() {
#if defined(__arm__)
  asm volatile("mcr p15, 0, %0, c7, c10, 4" : : "r"(0) : "memory");
#endif
}

void platform_cache_clean_invalidate_dcache_entry(uint32_t index_word) {
#if defined(__arm__)
  asm volatile("mcr p15, 0, %0, c7, c14, 2" : : "r"(index_word) : "memory");
#else
  (void)index_word;
#endif
}

void platform_cache_invalidate_all() {
#if defined(__arm__)
  asm volatile("mcr p15, 0, %0, c7, c7, 0" : : "r"(0) : "memory");
#endif
}
