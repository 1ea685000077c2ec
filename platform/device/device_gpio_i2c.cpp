// The device back end's button device "/dev/GPIO" and the I2C bus "/dev/i2c-0" of the
// identification EEPROM (transfers through the I2C_RDWR ioctl, one message each).
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/device/device_open.h"
#include "platform/platform.h"

int platform_gpio_open() { return device_open("/dev/GPIO", O_RDWR | O_NONBLOCK); }

int platform_gpio_read(int fd, uint32_t* word) {
  return static_cast<int>(read(fd, word, sizeof *word));
}

void platform_gpio_close(int fd) { close(fd); }

int platform_i2c_open() { return device_open("/dev/i2c-0", O_RDWR); }

namespace {

int transfer(int fd, uint16_t address, uint16_t flags, uint8_t* data, uint16_t length) {
  i2c_msg message;
  message.addr = address;
  message.flags = flags;
  message.len = length;
  message.buf = data;
  i2c_rdwr_ioctl_data request;
  request.msgs = &message;
  request.nmsgs = 1;
  return ioctl(fd, I2C_RDWR, &request) < 0 ? -1 : 0;
}

}  // namespace

int platform_i2c_write(int fd, uint16_t address, const uint8_t* data, uint16_t length) {
  // The kernel only reads a write message's buffer.
  return transfer(fd, address, 0, const_cast<uint8_t*>(data), length);
}

int platform_i2c_read(int fd, uint16_t address, uint8_t* data, uint16_t length) {
  return transfer(fd, address, I2C_M_RD, data, length);
}

void platform_i2c_close(int fd) { close(fd); }
