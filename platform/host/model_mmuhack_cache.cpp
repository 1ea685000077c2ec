// The MMU-hack module and the ARM920T cache operations in the model. The module is present,
// loadable (the insmod command, answered here and never run, makes it present) or missing; the
// cache operations have nothing to do on the host and are only counted.
#include "platform/host/host_model.h"
#include "platform/host/model_state.h"
#include "platform/platform.h"

namespace {

// What system returns when insmod ends with status 1.
constexpr int kInsmodFailed = 1 << 8;

}  // namespace

int platform_mmuhack_open() {
  if (!host_model().mmuhack_loaded) {
    return -1;
  }
  return host_open_descriptor(HostDevice::kMmuhack);
}

void platform_mmuhack_close(int fd) {
  host_close_descriptor(fd, HostDevice::kMmuhack, "/dev/mmuhack");
}

int platform_mmuhack_load() {
  HostModel& model = host_model();
  model.counters.insmod_runs++;
  if (model.config.mmuhack == HostMmuhackState::kLoadable && !model.mmuhack_loaded) {
    model.mmuhack_loaded = true;
    return 0;
  }
  // Missing, or already loaded (insmod refuses a module that is in already).
  return kInsmodFailed;
}

void platform_cache_drain_write_buffer() { host_model().counters.write_buffer_drains++; }

void platform_cache_clean_invalidate_dcache_entry(uint32_t) {
  host_model().counters.dcache_entry_cleans++;
}

void platform_cache_invalidate_all() { host_model().counters.cache_flushes++; }
