// Direct access to the GP2X host model, for tests and benchmarks only (never for engine code).
//
// The model normally configures itself from the GP2X_* environment variables at its first use.
// A test can instead reset it to fresh hardware with a configuration of its own, look at memory,
// registers and the shown frame without side effects, change them, and read the blit log and the
// counters. Every function here belongs to the host build only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How the vertical-sync status behaves.
enum class HostVsyncMode {
  kTimed,    // a 60 Hz display on the host clock; a wait lasts until the next blank
  kInstant,  // the level the caller waits for is always already there
};

// State of the MMU-hack kernel module.
enum class HostMmuhackState {
  kPresent,   // "/dev/mmuhack" opens
  kLoadable,  // the first open fails; the insmod command makes it present
  kMissing,   // every open fails, the insmod command too
};

// Button bits of the GP2X button word, as the model names them.
enum HostButtonBit : uint32_t {
  kHostButtonUp = 1u << 0,
  kHostButtonUpLeft = 1u << 1,
  kHostButtonLeft = 1u << 2,
  kHostButtonDownLeft = 1u << 3,
  kHostButtonDown = 1u << 4,
  kHostButtonDownRight = 1u << 5,
  kHostButtonRight = 1u << 6,
  kHostButtonUpRight = 1u << 7,
  kHostButtonStart = 1u << 8,
  kHostButtonSelect = 1u << 9,
  kHostButtonL = 1u << 10,
  kHostButtonR = 1u << 11,
  kHostButtonA = 1u << 12,
  kHostButtonB = 1u << 13,
  kHostButtonX = 1u << 14,
  kHostButtonY = 1u << 15,
  kHostButtonVolUp = 1u << 16,
  kHostButtonVolDown = 1u << 17,
  kHostButtonStick = 1u << 18,
};

// The identification text the EEPROM answers when GP2X_DEVICE_ID is not set.
extern const char kHostDefaultDeviceId[];

// Values the system registers hold after a reset (so that a restore can be checked).
constexpr uint16_t kHostInitialReg0904 = 0x2A13;
constexpr uint16_t kHostInitialReg090A = 0x5C3A;
constexpr uint16_t kHostInitialReg0910 = 0x4904;
constexpr uint16_t kHostInitialReg2920 = 0x0000;

// Everything the environment variables control, plus one switch only tests use.
struct HostModelConfig {
  uint32_t buttons = 0;                         // GP2X_BUTTONS: the button word
  std::string buttons_file;                     // GP2X_BUTTONS_FILE; empty: unset
  bool gpio_present = true;                     // GP2X_GPIO=missing makes it false
  std::string screenshot;                       // GP2X_SCREENSHOT; empty: unset (or refused)
  HostVsyncMode vsync = HostVsyncMode::kTimed;  // GP2X_VSYNC
  HostMmuhackState mmuhack = HostMmuhackState::kPresent;  // GP2X_MMUHACK
  std::string device_id = kHostDefaultDeviceId;           // GP2X_DEVICE_ID (at most 24 bytes)
  bool mem_present = true;  // tests only: false makes "/dev/mem" fail to open
  bool i2c_present = true;  // tests only: false makes "/dev/i2c-0" fail to open
};

// One operation the blitter was started with: the registers at the moment of the start and what
// the model made of them.
struct HostBlitRecord {
  uint32_t dst_control, dst_address, dst_stride;
  uint32_t src_control, src_address, src_stride;
  uint32_t pattern_control, pattern_fg, pattern_bg;
  uint32_t size, rop;
  uint32_t dst_phys, src_phys;  // resolved start addresses (rounded down to 4, + 2 for odd x)
  uint32_t width, height;
  bool performed;  // false: refused because it would leave upper memory
};

// Counters since the last reset.
struct HostModelCounters {
  uint64_t flips = 0;          // scan-out address latches
  uint64_t vsync_polls = 0;    // reads of the vertical-sync status register
  uint64_t cache_flushes = 0;  // invalidations of both caches (the end of a flush)
  uint64_t dcache_entry_cleans = 0;
  uint64_t write_buffer_drains = 0;
  uint64_t blits = 0;  // operations started (performed or refused)
  uint64_t blits_refused = 0;
  uint64_t screenshots = 0;  // PNG files written
  uint64_t gpio_reads = 0;
  uint64_t insmod_runs = 0;
  uint64_t model_errors = 0;  // misuse the model reported on standard error
};

// Parses the GP2X_* environment variables; a bad value prints one message on standard error and
// leaves that field at its default.
HostModelConfig host_model_config_from_environment();

// Makes the model fresh hardware with `config`: upper memory zero, registers at their initial
// values, no device open, nothing shown, log and counters empty. Pointers from earlier mappings
// stay valid and see the fresh memory.
void host_model_reset(const HostModelConfig& config);

// host_model_reset with the configuration of the environment.
void host_model_reset_from_environment();

// The configuration in force.
const HostModelConfig& host_model_config();

// Changes the button word of GP2X_BUTTONS while the model runs (a buttons file still wins).
void host_model_set_buttons(uint32_t word);

// The model's bytes at physical `phys` .. `phys` + `size` of upper memory, or nullptr when the
// range leaves it.
uint8_t* host_model_memory(uint32_t phys, uint32_t size);

// The RGB565 pixel at physical address `phys` (2-aligned, inside upper memory; 0 otherwise).
uint16_t host_model_pixel(uint32_t phys);

// Stores an RGB565 pixel at physical address `phys` without any side effect.
void host_model_set_pixel(uint32_t phys, uint16_t value);

// The physical address of the frame now shown, 0 while no scan-out address has latched.
uint32_t host_model_shown_address();

// Copies the 320 x 240 frame now shown into `out` (76,800 pixels). False when nothing is shown or
// the shown frame does not lie inside upper memory.
bool host_model_shown_frame(uint16_t* out);

// Reads a system register (byte offset in the block) without side effects: the stored value.
uint16_t host_model_peek_system(uint32_t offset);

// Stores a system register without side effects (no latch).
void host_model_poke_system(uint32_t offset, uint16_t value);

// Reads a blitter register without side effects.
uint32_t host_model_peek_blitter(uint32_t offset);

// Stores a blitter register without side effects (no operation starts).
void host_model_poke_blitter(uint32_t offset, uint32_t value);

// The operations started since the last reset or clear, in order.
const std::vector<HostBlitRecord>& host_model_blit_log();

// Empties the blit log.
void host_model_clear_blit_log();

// The counters since the last reset.
const HostModelCounters& host_model_counters();

// Number of model descriptors (any device) now open.
int host_model_open_descriptors();

// Whether the MMU-hack module is present now.
bool host_model_mmuhack_loaded();
