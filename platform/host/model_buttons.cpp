// "/dev/GPIO" in the model: each 4-byte read returns the current button word, taken from the
// buttons file (read again at every poll) when one is configured, else from GP2X_BUTTONS.
#include <cstdio>

#include "platform/host/host_model.h"
#include "platform/host/model_state.h"
#include "platform/platform.h"

namespace {

// The first 4 bytes of the buttons file, little-endian; false when they cannot be read.
bool read_buttons_file(const std::string& path, uint32_t* word) {
  FILE* file = std::fopen(path.c_str(), "rbe");
  if (file == nullptr) {
    return false;
  }
  unsigned char bytes[4];
  size_t got = std::fread(bytes, 1, 4, file);
  std::fclose(file);
  if (got != 4) {
    return false;
  }
  *word = uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) |
          (uint32_t{bytes[3]} << 24);
  return true;
}

uint32_t current_buttons(HostModel& model) {
  uint32_t word = model.config.buttons;
  if (!model.config.buttons_file.empty() && !read_buttons_file(model.config.buttons_file, &word)) {
    word = model.config.buttons;
    if (!model.reported_buttons_file) {
      model.reported_buttons_file = true;
      std::fprintf(stderr,
                   "gp2x host model: GP2X_BUTTONS_FILE: cannot read 4 bytes from \"%s\"; using "
                   "GP2X_BUTTONS until it can\n",
                   model.config.buttons_file.c_str());
    }
  }
  return word;
}

}  // namespace

int platform_gpio_open() {
  if (!host_model().config.gpio_present) {
    return -1;
  }
  return host_open_descriptor(HostDevice::kGpio);
}

int platform_gpio_read(int fd, uint32_t* word) {
  HostModel& model = host_model();
  if (!host_descriptor_is(fd, HostDevice::kGpio)) {
    return -1;
  }
  model.counters.gpio_reads++;
  *word = current_buttons(model);
  return 4;
}

void platform_gpio_close(int fd) { host_close_descriptor(fd, HostDevice::kGpio, "/dev/GPIO"); }
