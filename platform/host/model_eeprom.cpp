// "/dev/i2c-0" in the model: the identification EEPROM at bus address 0x50, with two address
// bytes that set its read position and reads that advance it. The identification text lies at
// position 0x20, padded with zero bytes to 24; the rest of the EEPROM reads as erased (0xFF).
// The model's reset fills it so (model_state.cpp).
#include "platform/host/host_model.h"
#include "platform/host/model_state.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kEepromBusAddress = 0x50;

}  // namespace

int platform_i2c_open() {
  if (!host_model().config.i2c_present) {
    return -1;
  }
  return host_open_descriptor(HostDevice::kI2c);
}

int platform_i2c_write(int fd, uint16_t address, const uint8_t* data, uint16_t length) {
  HostModel& model = host_model();
  if (!host_descriptor_is(fd, HostDevice::kI2c) || address != kEepromBusAddress) {
    return -1;
  }
  if (length == 1) {
    model.eeprom_position = data[0] % kHostEepromSize;
  } else if (length >= 2) {
    model.eeprom_position = ((uint32_t{data[0]} << 8) | data[1]) % kHostEepromSize;
    // Bytes after the address are stored from the read position on, as an EEPROM write does.
    for (uint16_t i = 2; i < length; i++) {
      model.eeprom[model.eeprom_position] = data[i];
      model.eeprom_position = (model.eeprom_position + 1) % kHostEepromSize;
    }
  }
  return 0;
}

int platform_i2c_read(int fd, uint16_t address, uint8_t* data, uint16_t length) {
  HostModel& model = host_model();
  if (!host_descriptor_is(fd, HostDevice::kI2c) || address != kEepromBusAddress) {
    return -1;
  }
  for (uint16_t i = 0; i < length; i++) {
    data[i] = model.eeprom[model.eeprom_position];
    model.eeprom_position = (model.eeprom_position + 1) % kHostEepromSize;
  }
  return 0;
}

void platform_i2c_close(int fd) { host_close_descriptor(fd, HostDevice::kI2c, "/dev/i2c-0"); }
