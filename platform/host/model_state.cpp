// The host model's lifetime: first use, reset, model descriptors, error reports, and the test
// access that reads or changes state without side effects.
#include "platform/host/model_state.h"

#include <sys/mman.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/host_model.h"

// Holds the single host model in a slot that is never destroyed, and resets it to a configuration:
// it maps or zeroes the upper-memory window, zeroes the register blocks and sets four start
// values, and rebuilds the EEPROM, the descriptor list and the counters. The header's host_model()
// runs that reset from the environment on first use, and everything else here reaches the model
// through it. Descriptors are kept in a vector of number and device pairs. The peek and poke calls
// use register storage directly, so a poke of the scan-out high half does not latch and a read of
// the vertical-sync status is not computed or counted.
HostModelSlot host_model_slot;

namespace {

// Reaches the object without host_model()'s first-use check, so the reset helpers and the error
// report never start a reset themselves.
HostModel& g_model = host_model_slot.object;

// Descriptor numbers of the model start far above what a test process has open, so a model
// descriptor handed by mistake to a real system call fails instead of hitting a real file.
constexpr int kFirstModelFd = 0x4000;

// Zero upper memory, mapping it the first time.
void reset_window() {
  // The first reset maps the window; later resets only zero it.
  if (g_model.window == nullptr) {
    // MAP_NORESERVE keeps the 32 MB from being reserved up front; pages take memory only once
    // touched.
    void* window = mmap(nullptr, kUpperMemorySize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (window == MAP_FAILED) {
      std::fprintf(stderr, "gp2x host model: cannot reserve 32 MB for upper memory\n");
      std::abort();
    }
    g_model.window = static_cast<uint8_t*>(window);
    return;
  }
  // Dropping the pages of a private anonymous mapping gives zero pages again.
  if (madvise(g_model.window, kUpperMemorySize, MADV_DONTNEED) != 0) {
    // Fallback when the pages cannot be dropped: zero them by hand.
    std::memset(g_model.window, 0, kUpperMemorySize);
  }
}

// The EEPROM as it comes for the configured identification: erased (0xFF) but for the
// identification field, the text padded with zero bytes; read from position 0.
void reset_eeprom() {
  std::memset(g_model.eeprom, 0xFF, sizeof g_model.eeprom);
  std::memset(g_model.eeprom + kHostEepromIdOffset, 0, kHostDeviceIdLength);
  // An id longer than the field is cut to the field's length with no terminator; a 3-character id
  // fills 3 bytes and leaves the rest of the field zero.
  size_t n = g_model.config.device_id.size();
  if (n > kHostDeviceIdLength) {
    n = kHostDeviceIdLength;
  }
  std::memcpy(g_model.eeprom + kHostEepromIdOffset, g_model.config.device_id.data(), n);
  g_model.eeprom_position = 0;
}

}  // namespace

// Only reports and counts; the caller carries on, and the next reset sets the count back to zero.
void host_model_error(const char* format, ...) {
  std::fputs("gp2x host model: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  g_model.counters.model_errors++;
}

// Steady clock, so values only mean something as differences, as with vsync_epoch_ns.
int64_t host_clock_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int host_open_descriptor(HostDevice device) {
  HostModel& model = host_model();
  // Numbers rise from kFirstModelFd and a closed number is not handed out again until the next
  // reset.
  int fd = model.next_fd++;
  model.descriptors.push_back(HostDescriptor{fd, device});
  return fd;
}

bool host_descriptor_is(int fd, HostDevice device) {
  for (const HostDescriptor& d : host_model().descriptors) {
    if (d.fd == fd) {
      return d.device == device;
    }
  }
  return false;
}

// Both the number and the device must match, so closing a descriptor as the wrong device is
// reported as a close of one that is not open.
void host_close_descriptor(int fd, HostDevice device, const char* what) {
  HostModel& model = host_model();
  for (size_t i = 0; i < model.descriptors.size(); i++) {
    if (model.descriptors[i].fd == fd && model.descriptors[i].device == device) {
      model.descriptors.erase(model.descriptors.begin() + static_cast<long>(i));
      return;
    }
  }
  host_model_error("close of %s descriptor %d, which is not open", what, fd);
}

void host_model_reset(const HostModelConfig& config) {
  // Set first, so a host_model() call made during the reset cannot start a second reset.
  g_model.initialised = true;
  g_model.config = config;
  reset_window();
  std::memset(g_model.system, 0, sizeof g_model.system);
  std::memset(g_model.blitter, 0, sizeof g_model.blitter);
  // system holds 16-bit words at byte offsets, hence the halving.
  g_model.system[kRegClockA / 2] = kHostInitialReg0904;
  g_model.system[kRegClockB / 2] = kHostInitialReg090A;
  g_model.system[kRegCpuClock / 2] = kHostInitialReg0910;
  g_model.system[kRegDisplayControl / 2] = kHostInitialReg2920;
  g_model.shown_address = 0;
  g_model.mmuhack_loaded = config.mmuhack == HostMmuhackState::kPresent;
  // The vertical-blank phase counts from this moment.
  g_model.vsync_epoch_ns = host_clock_ns();
  g_model.descriptors.clear();
  g_model.next_fd = kFirstModelFd;
  reset_eeprom();
  g_model.blit_log.clear();
  g_model.counters = HostModelCounters();
  g_model.reported_buttons_file = false;
  g_model.reported_screenshot = false;
}

void host_model_reset_from_environment() { host_model_reset(host_model_config_from_environment()); }

const HostModelConfig& host_model_config() { return host_model().config; }

void host_model_set_buttons(uint32_t word) { host_model().config.buttons = word; }

uint8_t* host_model_memory(uint32_t phys, uint32_t size) {
  HostModel& model = host_model();
  uint64_t start = phys;
  // 64-bit arithmetic so the end cannot wrap; phys 0x03FFFFFF with size 2 ends at 0x04000001, past
  // 0x04000000, and gives nullptr.
  uint64_t end = start + size;
  if (start < kPhysUpperMemory || end > uint64_t{kPhysUpperMemory} + kUpperMemorySize) {
    return nullptr;
  }
  return model.window + (start - kPhysUpperMemory);
}

uint16_t host_model_pixel(uint32_t phys) {
  // An odd address or one outside the window reads as 0; the value is in host byte order.
  const uint8_t* p = (phys % 2 == 0) ? host_model_memory(phys, 2) : nullptr;
  if (p == nullptr) {
    return 0;
  }
  uint16_t value;
  std::memcpy(&value, p, 2);
  return value;
}

void host_model_set_pixel(uint32_t phys, uint16_t value) {
  uint8_t* p = (phys % 2 == 0) ? host_model_memory(phys, 2) : nullptr;
  if (p != nullptr) {
    std::memcpy(p, &value, 2);
  }
}

uint32_t host_model_shown_address() { return host_model().shown_address; }

// out must hold kFrameBufferSize bytes; false while no address has latched (0 after reset) or when
// the frame does not fit inside the window.
bool host_model_shown_frame(uint16_t* out) {
  HostModel& model = host_model();
  const uint8_t* frame =
      model.shown_address == 0 ? nullptr : host_model_memory(model.shown_address, kFrameBufferSize);
  if (frame == nullptr) {
    return false;
  }
  std::memcpy(out, frame, kFrameBufferSize);
  return true;
}

uint16_t host_model_peek_system(uint32_t offset) {
  // An odd offset reads the word that holds it; an offset past the block reads 0.
  return offset < kSystemRegistersSize ? host_model().system[offset / 2] : 0;
}

void host_model_poke_system(uint32_t offset, uint16_t value) {
  if (offset < kSystemRegistersSize) {
    host_model().system[offset / 2] = value;
  }
}

uint32_t host_model_peek_blitter(uint32_t offset) {
  // Offsets address 32-bit words, so offsets 4 to 7 all give word 1.
  return offset < kBlitterRegistersSize ? host_model().blitter[offset / 4] : 0;
}

void host_model_poke_blitter(uint32_t offset, uint32_t value) {
  if (offset < kBlitterRegistersSize) {
    host_model().blitter[offset / 4] = value;
  }
}

const std::vector<HostBlitRecord>& host_model_blit_log() { return host_model().blit_log; }

void host_model_clear_blit_log() { host_model().blit_log.clear(); }

const HostModelCounters& host_model_counters() { return host_model().counters; }

int host_model_open_descriptors() { return static_cast<int>(host_model().descriptors.size()); }

bool host_model_mmuhack_loaded() { return host_model().mmuhack_loaded; }
