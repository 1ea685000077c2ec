// "/dev/mem" in the model: the descriptor, the mappings (upper memory and the two register
// blocks), and the register calls, which find the block by address and hand each access to the
// block's one read or write path.
#include <cstdint>

#include "platform/host/host_model.h"
#include "platform/host/model_blitter.h"
#include "platform/host/model_state.h"
#include "platform/platform.h"

namespace {

// Physical mappings must start on a multiple of this; the size is not rounded to it.
constexpr uint32_t kPageSize = 4096;

// Which register block an address lies in, and the byte offset inside it.
enum class Block { kNone, kSystem, kBlitter };

// Matches the block pointer against the bases of the system and blitter register arrays, adds the
// offset, and then checks that the access of `width` bytes lies inside that block and is aligned
// to its width. For example, blitter base + 0x10 with offset 6 gives 0x16: a 2-byte access is
// accepted, but a 4-byte one is refused, since 0x16 % 4 = 2. Any refusal is reported and returns
// kNone.
Block find_block(volatile void* block, uint32_t offset, uint32_t width, uint32_t* byte_offset) {
  HostModel& model = host_model();
  auto address = reinterpret_cast<uintptr_t>(block);
  auto system = reinterpret_cast<uintptr_t>(model.system);
  auto blitter = reinterpret_cast<uintptr_t>(model.blitter);
  Block kind = Block::kNone;
  uint64_t at = 0;
  uint64_t limit = 0;
  // Only the block pointer has to lie inside a block here; an offset that carries the access past
  // the end is caught by the limit check below.
  if (address >= system && address < system + kSystemRegistersSize) {
    kind = Block::kSystem;
    at = uint64_t{address - system} + offset;
    limit = kSystemRegistersSize;
  } else if (address >= blitter && address < blitter + kBlitterRegistersSize) {
    kind = Block::kBlitter;
    at = uint64_t{address - blitter} + offset;
    limit = kBlitterRegistersSize;
  } else {
    host_model_error("register access at %p + 0x%X, which is no mapped register block", block,
                     offset);
    return Block::kNone;
  }
  // `at` is 64-bit, so a large offset plus the width cannot wrap past the limit.
  if (at + width > limit || at % width != 0) {
    host_model_error(
        "%u-bit register access at offset 0x%llX of the %s block is outside it or "
        "misaligned",
        width * 8, static_cast<unsigned long long>(at),
        kind == Block::kSystem ? "system" : "blitter");
    return Block::kNone;
  }
  *byte_offset = static_cast<uint32_t>(at);
  return kind;
}

}  // namespace

int platform_mem_open() {
  if (!host_model().config.mem_present) {
    return -1;
  }
  return host_open_descriptor(HostDevice::kMem);
}

void platform_mem_close(int fd) { host_close_descriptor(fd, HostDevice::kMem, "/dev/mem"); }

void* platform_mem_map(int fd, uint32_t phys, uint32_t size) {
  HostModel& model = host_model();
  if (!host_descriptor_is(fd, HostDevice::kMem)) {
    host_model_error("mapping through descriptor %d, which is no open /dev/mem", fd);
    return nullptr;
  }
  // Only the physical start is checked for alignment; any nonzero size is accepted.
  if (size == 0 || phys % kPageSize != 0) {
    host_model_error("mapping of 0x%X bytes at physical 0x%08X: empty or not page aligned", size,
                     phys);
    return nullptr;
  }
  uint64_t start = phys;
  uint64_t end = start + size;
  // The ends are computed in 64 bits, so a mapping near the top of the 32-bit space cannot wrap
  // into range. Each mapping points into the model's own storage, so mapping the same range twice
  // yields the same pointer.
  if (start >= kPhysUpperMemory && end <= uint64_t{kPhysUpperMemory} + kUpperMemorySize) {
    return model.window + (start - kPhysUpperMemory);
  }
  if (start >= kPhysSystemRegisters &&
      end <= uint64_t{kPhysSystemRegisters} + kSystemRegistersSize) {
    return reinterpret_cast<uint8_t*>(model.system) + (start - kPhysSystemRegisters);
  }
  if (start >= kPhysBlitterRegisters &&
      end <= uint64_t{kPhysBlitterRegisters} + kBlitterRegistersSize) {
    return reinterpret_cast<uint8_t*>(model.blitter) + (start - kPhysBlitterRegisters);
  }
  host_model_error("mapping of 0x%X bytes at physical 0x%08X: the model has nothing there", size,
                   phys);
  return nullptr;
}

void platform_mem_unmap(void* address, uint32_t size) {
  HostModel& model = host_model();
  auto at = reinterpret_cast<uintptr_t>(address);
  // True when the whole range from `address` for `size` bytes lies inside the base's storage. The
  // subtraction runs only once `at >= b` has held, so it cannot wrap.
  auto inside = [at, size](const void* base, uint32_t base_size) {
    auto b = reinterpret_cast<uintptr_t>(base);
    return at >= b && uint64_t{at - b} + size <= base_size;
  };
  // The model's memory stays; only a foreign address is a mistake.
  if (!inside(model.window, kUpperMemorySize) && !inside(model.system, kSystemRegistersSize) &&
      !inside(model.blitter, kBlitterRegistersSize)) {
    // Nothing is released in either case; the only effect is the report.
    host_model_error("unmapping %p (0x%X bytes), which the model never mapped", address, size);
  }
}

uint16_t platform_reg_read16(volatile void* block, uint32_t offset) {
  uint32_t at = 0;
  switch (find_block(block, offset, 2, &at)) {
    case Block::kSystem: return host_system_read(at);
    case Block::kBlitter:
      // Reads the containing 32-bit register and shifts it by 0 or 16. For example, an offset of
      // 0x1A returns the upper half of the register at 0x18. A read of the run register gives 0.
      return static_cast<uint16_t>(host_blitter_read(at & ~3u) >> ((at & 2u) * 8));
    case Block::kNone: break;
  }
  return 0;
}

void platform_reg_write16(volatile void* block, uint32_t offset, uint16_t value) {
  uint32_t at = 0;
  switch (find_block(block, offset, 2, &at)) {
    case Block::kSystem: host_system_write(at, value); break;
    case Block::kBlitter: {
      // A half-word store replaces one half of the 32-bit register and then acts as a store of it.
      uint32_t shift = (at & 2u) * 8;
      // Merges the new half into the stored word, so a store to the low half of the run register
      // with bit 0 set starts the operation.
      uint32_t word = host_model().blitter[at / 4];
      word = (word & ~(0xFFFFu << shift)) | (uint32_t{value} << shift);
      host_blitter_write(at & ~3u, word);
      break;
    }
    case Block::kNone: break;
  }
}

uint32_t platform_reg_read32(volatile void* block, uint32_t offset) {
  uint32_t at = 0;
  switch (find_block(block, offset, 4, &at)) {
    // The system block is read 16 bits at a time, so a 32-bit read joins two registers, with the
    // lower offset forming the low half.
    case Block::kSystem: return host_system_read(at) | (uint32_t{host_system_read(at + 2)} << 16);
    case Block::kBlitter: return host_blitter_read(at);
    case Block::kNone: break;
  }
  return 0;
}

void platform_reg_write32(volatile void* block, uint32_t offset, uint32_t value) {
  uint32_t at = 0;
  switch (find_block(block, offset, 4, &at)) {
    case Block::kSystem:
      // Split into two 16-bit writes: the low half at `at` goes first, then the high half at `at +
      // 2`.
      host_system_write(at, static_cast<uint16_t>(value));
      host_system_write(at + 2, static_cast<uint16_t>(value >> 16));
      break;
    case Block::kBlitter: host_blitter_write(at, value); break;
    case Block::kNone: break;
  }
}
