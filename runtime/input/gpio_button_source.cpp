// The button source of the engine: the platform's GPIO button device.
#include "platform/platform.h"
#include "runtime/input/button_source.h"

namespace {

class GpioButtonSource final : public ButtonSource {
 public:
  int32_t Open() override {
    const int fd = platform_gpio_open();
    return fd < 0 ? -1 : fd;
  }
  int32_t Read(int32_t descriptor, uint32_t* word) override {
    if (descriptor < 0) return -1;
    return platform_gpio_read(descriptor, word);
  }
  void Close(int32_t descriptor) override { platform_gpio_close(descriptor); }
};

}  // namespace

ButtonSource& gpio_button_source() {
  static GpioButtonSource source;
  return source;
}
