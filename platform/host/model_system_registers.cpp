// The system register block of the model: stored 16-bit registers, the LCD scan-out address that
// latches when its last half is written, and the vertical-sync status computed when it is read.
#include "platform/host/host_model.h"
#include "platform/host/model_state.h"

namespace {

// A 60 Hz display: 262 lines per frame, of which 22 are the vertical blank.
constexpr int64_t kFramePeriodNs = 1000000000 / 60;
constexpr int64_t kBlankNs = kFramePeriodNs * 22 / 262;
constexpr uint16_t kVsyncBit = 0x10;
constexpr uint16_t kPolarityBit = 0x40;

bool in_vertical_blank(const HostModel& model) {
  if (model.config.vsync == HostVsyncMode::kInstant) {
    return true;
  }
  int64_t phase = (host_clock_ns() - model.vsync_epoch_ns) % kFramePeriodNs;
  return phase < kBlankNs;
}

// The scan-out address is taken from 0x2910 (high half) and 0x290E (low half) once the high half
// has been written, the last of the four stores of an address change.
void latch_scanout(HostModel& model) {
  model.shown_address =
      (uint32_t{model.system[kRegScanoutHighA / 2]} << 16) | model.system[kRegScanoutLowA / 2];
  model.counters.flips++;
  host_write_screenshot();
}

}  // namespace

void host_system_write(uint32_t offset, uint16_t value) {
  HostModel& model = host_model();
  model.system[offset / 2] = value;
  if (offset == kRegScanoutHighA) {
    latch_scanout(model);
  }
}

uint16_t host_system_read(uint32_t offset) {
  HostModel& model = host_model();
  uint16_t value = model.system[offset / 2];
  if (offset == kRegVsyncStatus) {
    model.counters.vsync_polls++;
    // The status bit shows the blank as 1 with polarity 0 and as 0 with polarity 1.
    bool polarity = (model.system[kRegDisplayControl / 2] & kPolarityBit) != 0;
    bool level = in_vertical_blank(model) != polarity;
    value = static_cast<uint16_t>((value & ~kVsyncBit) | (level ? kVsyncBit : 0));
  }
  return value;
}
