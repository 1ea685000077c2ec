// The device back end's physical memory: "/dev/mem", its mappings and volatile register access.
// The register blocks are plain memory-mapped I/O, so each access is one volatile load or store.
// 64-bit file offsets: the register blocks lie above 2 GB of the physical address space.
#define _FILE_OFFSET_BITS 64

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/device/device_open.h"
#include "platform/platform.h"

int platform_mem_open() { return device_open("/dev/mem", O_RDWR); }

void platform_mem_close(int fd) { close(fd); }

void* platform_mem_map(int fd, uint32_t phys, uint32_t size) {
  void* address =
      mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(phys));
  return address == MAP_FAILED ? nullptr : address;
}

void platform_mem_unmap(void* address, uint32_t size) { munmap(address, size); }

namespace {

template <typename T>
volatile T* register_at(volatile void* block, uint32_t offset) {
  return reinterpret_cast<volatile T*>(static_cast<volatile unsigned char*>(block) + offset);
}

}  // namespace

uint16_t platform_reg_read16(volatile void* block, uint32_t offset) {
  return *register_at<uint16_t>(block, offset);
}

void platform_reg_write16(volatile void* block, uint32_t offset, uint16_t value) {
  *register_at<uint16_t>(block, offset) = value;
}

uint32_t platform_reg_read32(volatile void* block, uint32_t offset) {
  return *register_at<uint32_t>(block, offset);
}

void platform_reg_write32(volatile void* block, uint32_t offset, uint32_t value) {
  *register_at<uint32_t>(block, offset) = value;
}
