// The hardware seam of the GP2X: the only way engine code reaches the handheld's devices.
//
// Plain functions, one group per device: the physical-memory device and its mappings, register
// access through a mapped block, the MMU-hack module and its load command, the ARM920T cache
// operations, the button device and the I2C bus of the identification EEPROM.
// Two back ends implement this header and the build links exactly one of them:
//   platform/device/  the real devices ("/dev/mem", "/dev/mmuhack", "/dev/GPIO", "/dev/i2c-0",
//                     "/sbin/insmod", coprocessor 15), for the handheld;
//   platform/host/    a model of the same hardware in ordinary memory (the default build).
// The seam only performs device access: every message, exit code and order of steps stays with
// the caller. Callers never open device paths or map memory themselves and never ask which back
// end they run on. Main thread only; nothing here takes a lock.
#pragma once

#include <cstdint>

// Physical layout of the handheld, as the display, the allocator and the blitter use it.

// Start of the upper 32 MB of physical memory that the blitter and display controller reach.
constexpr uint32_t kPhysUpperMemory = 0x02000000u;
// Size of the upper-memory window in bytes.
constexpr uint32_t kUpperMemorySize = 0x02000000u;
// The frame buffer shown when the display opens.
constexpr uint32_t kPhysFrameBuffer0 = 0x03101000u;
// The frame buffer drawn into when the display opens.
constexpr uint32_t kPhysFrameBuffer1 = 0x03381000u;
// Bytes of one 320 x 240 RGB565 frame buffer.
constexpr uint32_t kFrameBufferSize = 153600u;
// The system register block (16-bit registers: LCD scan-out, vertical sync, clocks).
constexpr uint32_t kPhysSystemRegisters = 0xC0000000u;
// Size of the system register block in bytes.
constexpr uint32_t kSystemRegistersSize = 0x10000u;
// The 2D blitter's register block (32-bit registers).
constexpr uint32_t kPhysBlitterRegisters = 0xE0020000u;
// Size of the blitter register block in bytes.
constexpr uint32_t kBlitterRegistersSize = 0x100u;

// ---- Physical memory ("/dev/mem") ----

// Opens the physical-memory device read-write. Returns a descriptor (>= 0), or -1 on failure.
int platform_mem_open();

// Closes a descriptor returned by platform_mem_open. Mappings made through it stay valid.
void platform_mem_close(int fd);

// Maps `size` bytes of physical memory starting at `phys` (page aligned), readable, writable and
// shared, through the descriptor of platform_mem_open. Returns the virtual address, or nullptr when
// the mapping fails. Memory of the upper window (pixel buffers, frame buffers) is then read and
// written directly through the pointer; the register blocks are reached only through the
// platform_reg_* calls below. Two mappings of the same physical bytes see the same data.
void* platform_mem_map(int fd, uint32_t phys, uint32_t size);

// Removes a mapping made by platform_mem_map (`size` as given to it). Nothing in the system needs
// this at run time; it exists so that a mapping can be given back.
void platform_mem_unmap(void* address, uint32_t size);

// ---- Registers of a mapped block ----
// `block` is the address that platform_mem_map returned for the system register block or the
// blitter block; `offset` is the register's byte offset inside it (2-aligned for 16-bit,
// 4-aligned for 32-bit access). Every access is one volatile load or store of that width, in
// program order. Reads can have meaning beyond the stored value (the vertical-sync status, the
// blitter's busy bit) and writes can act (the scan-out address latches when its last half is
// written; writing 1 to the blitter's run register starts the operation), so registers are never
// read or written through the pointer directly.

// Reads the 16-bit register at `offset` of the block.
uint16_t platform_reg_read16(volatile void* block, uint32_t offset);

// Writes the 16-bit register at `offset` of the block.
void platform_reg_write16(volatile void* block, uint32_t offset, uint16_t value);

// Reads the 32-bit register at `offset` of the block.
uint32_t platform_reg_read32(volatile void* block, uint32_t offset);

// Writes the 32-bit register at `offset` of the block.
void platform_reg_write32(volatile void* block, uint32_t offset, uint32_t value);

// ---- MMU-hack kernel module ("/dev/mmuhack") ----

// Opens "/dev/mmuhack" read-write. Returns a descriptor, or -1 when the module is not loaded.
// Only the open's success matters; the caller closes the descriptor again at once.
int platform_mmuhack_open();

// Closes a descriptor returned by platform_mmuhack_open.
void platform_mmuhack_close(int fd);

// Runs the shell command "/sbin/insmod mmuhack.o" (through system) and returns system's result.
// The caller opens the device again afterwards to see whether the module is now there.
int platform_mmuhack_load();

// ---- ARM920T caches (coprocessor 15) ----
// Used before the processor reads memory that the blitter wrote. The caller runs the sequence:
// drain, clean and invalidate every data-cache entry by index, invalidate both caches.

// Drains the write buffer.
void platform_cache_drain_write_buffer();

// Cleans and invalidates one data-cache entry by index; `index_word` is entry << 26 | segment << 5
// (64 entries, 8 segments).
void platform_cache_clean_invalidate_dcache_entry(uint32_t index_word);

// Invalidates the instruction and data caches.
void platform_cache_invalidate_all();

// ---- Button device ("/dev/GPIO") ----

// Opens "/dev/GPIO" read-write and non-blocking. Returns a descriptor, or -1 on failure.
int platform_gpio_open();

// Reads one 32-bit button word (bit i set while GP2X button i is held) into *word, as one 4-byte
// read. Returns the number of bytes read (4 on success) or -1; *word holds whatever bytes the read
// delivered (all four on success; unchanged on failure).
int platform_gpio_read(int fd, uint32_t* word);

// Closes a descriptor returned by platform_gpio_open.
void platform_gpio_close(int fd);

// ---- I2C bus ("/dev/i2c-0") with the identification EEPROM at bus address 0x50 ----

// Opens "/dev/i2c-0" read-write. Returns a descriptor, or -1 on failure.
int platform_i2c_open();

// Sends `length` bytes to the device at 7-bit bus `address` as one I2C_RDWR transfer of one write
// message (the EEPROM takes two address bytes, high first, that set its read position).
// Returns 0 on success, -1 on failure.
int platform_i2c_write(int fd, uint16_t address, const uint8_t* data, uint16_t length);

// Receives `length` bytes from the device at bus `address` as one I2C_RDWR transfer of one read
// message; the EEPROM answers from its read position and advances it. Returns 0 on success, -1 on
// failure (then `data` is unchanged).
int platform_i2c_read(int fd, uint16_t address, uint8_t* data, uint16_t length);

// Closes a descriptor returned by platform_i2c_open.
void platform_i2c_close(int fd);
