// The display object: open, flip at vertical sync, alpha mode, the pixel and size queries,
// close and the exit-time clean-up; the module globals of the display and the blitter.
#include "display/gp2x_display.h"

#include <cstdio>
#include <cstdlib>

#include "display/display_internal.h"
#include "display/gl_shutdown.h"
#include "gl/gl_display_context.h"
#include "platform/platform.h"
#include "upper/upper_memory.h"

// Null until Open maps them; the destructor touches registers only when these are set, so an exit
// without an Open writes none.
volatile void* soc_registers = nullptr;
volatile BlitterRegisters* blitter_registers = nullptr;
// The same pair Open sets: draw into buffer 1, show buffer 0.
uint32_t back_phys = kPhysFrameBuffer1;
uint32_t front_phys = kPhysFrameBuffer0;
// Holds the masked bit as read, 0 or 0x40, which flip_buffers tests only for non-zero.
int32_t vsync_polarity = 0;
uint16_t saved_clock_registers[2] = {0, 0};

namespace {

// Holds the display without a destructor of its own: the clean-up runs only as the exit
// handler that init_display_globals registers, at its fixed place in the order.
union DisplayStorage {
  // A union member with a non-trivial destructor needs the union's own destructor, and the empty
  // one below never calls it; the constexpr constructor makes the object constant-initialized,
  // usable before any dynamic initializer runs.
  Gp2xDisplay object;
  constexpr DisplayStorage() : object() {}
  ~DisplayStorage() {}
};
DisplayStorage display_storage;

bool exit_handler_registered = false;

void display_exit_handler() { display_storage.object.~Gp2xDisplay(); }

uint16_t read_soc(uint32_t offset) { return platform_reg_read16(soc_registers, offset); }

void write_soc(uint32_t offset, uint16_t value) {
  platform_reg_write16(soc_registers, offset, value);
}

// The scan-out address latches when its last half (0x2910) is written.
void show_buffer(uint32_t phys) {
  const uint16_t low = static_cast<uint16_t>(phys & 0xFFFFu);
  const uint16_t high = static_cast<uint16_t>(phys >> 16);
  // Both B halves and the low A half are written first so that the high A write ends the sequence;
  // for 0x3381000 low is 0x1000 and high 0x0338.
  write_soc(kRegShownLowB, low);
  write_soc(kRegShownLowA, low);
  write_soc(kRegShownHighB, high);
  write_soc(kRegShownHighA, high);
}

// The buffer at 0x3381000 is mapped once per process.
uint16_t* second_frame_buffer() {
  // A function-local static: mapped on the first call, and every later Open, a reopen included,
  // gets the same pointer back.
  static uint16_t* const mapping =
      static_cast<uint16_t*>(platform_mem_map(upper_mem_fd, kPhysFrameBuffer1, kFrameBufferSize));
  return mapping;
}

}  // namespace

Gp2xDisplay& display = display_storage.object;

void init_display_globals() {
  if (exit_handler_registered) return;
  exit_handler_registered = true;
  std::atexit(display_exit_handler);
}

void Gp2xDisplay::Open(int32_t /*mode*/, int32_t screen_width, int32_t screen_height,
                       uint8_t rotated_flag) {
  UpperInit();
  // A back buffer left from an earlier Open means a reopen: the old GL state is shut down first.
  if (back_buffer_ != nullptr) {
    glShutdown();
    back_buffer_ = nullptr;
    // The shutdown closed upper memory; the mappings below need it open.
    UpperInit();
  }

  rotated_ = rotated_flag;
  width_ = screen_width;
  height_ = screen_height;
  viewport_x_ = 0;
  viewport_y_ = 0;
  viewport_width_ = screen_width;
  viewport_height_ = screen_height;
  front_buffer_ = nullptr;

  soc_registers = platform_mem_map(upper_mem_fd, kPhysSystemRegisters, kSystemRegistersSize);
  vsync_polarity = read_soc(kRegVsyncPolarity) & kVsyncPolarityBit;

  blitter_registers = static_cast<volatile BlitterRegisters*>(
      platform_mem_map(upper_mem_fd, kPhysBlitterRegisters, kBlitterRegistersSize));
  std::printf("Got blitter at: %p\n", const_cast<BlitterRegisters*>(blitter_registers));

  // Saved before the writes below change them; the destructor writes them back.
  saved_clock_registers[0] = read_soc(kRegClockControl);
  saved_clock_registers[1] = read_soc(kRegClockEnable);
  write_soc(kRegClockEnable, 0xFFFF);
  write_soc(kRegClockControl, static_cast<uint16_t>(read_soc(kRegClockControl) | 0x400u));

  front_buffer_ =
      static_cast<uint16_t*>(platform_mem_map(upper_mem_fd, kPhysFrameBuffer0, kFrameBufferSize));
  uint16_t* second = second_frame_buffer();

  write_soc(kRegCpuClock, kCpuClock240Mhz);
  show_buffer(kPhysFrameBuffer0);

  // back_phys and back_buffer_ always name the same buffer; flip_buffers swaps both pairs together
  // to keep that.
  back_phys = kPhysFrameBuffer1;
  front_phys = kPhysFrameBuffer0;
  back_buffer_ = second;

  // The dummy blit is started and waited for before the first real blitter operation, the clear
  // below.
  blitter_load_dummy();
  blitter_start();
  std::printf("dummy blit\n");
  blitter_wait_idle();
  std::printf("clear bb\n");
  ClearBackBuffer();

  std::printf("BackBuffer is %p (virtual)\n", static_cast<void*>(back_buffer_));
  glCreateDisplayContext(width_, height_, back_buffer_, front_buffer_);
  // So the processor does not read stale cache lines over the back buffer the blitter just
  // cleared.
  flush_cpu_caches();
}

void flip_buffers() {
  const uint32_t phys = back_phys;
  back_phys = front_phys;
  front_phys = phys;
  uint16_t* buffer = display.back_buffer_;
  display.back_buffer_ = display.front_buffer_;
  display.front_buffer_ = buffer;
  // GL drawing follows the back buffer, as 2D drawing does.
  glMakeDisplayBufferCurrent(display.back_buffer_);

  // Vertical sync is a level: wait while the status bit is not the polarity's.
  if (vsync_polarity != 0) {
    // With the polarity bit set it spins while the status bit is 1, otherwise while it is 0; the
    // new buffer is shown once the spin ends.
    while (read_soc(kRegVsyncStatus) & kVsyncStatusBit) {
    }
  } else {
    while (!(read_soc(kRegVsyncStatus) & kVsyncStatusBit)) {
    }
  }
  show_buffer(front_phys);
}

void Gp2xDisplay::Flip() {
  flip_buffers();
  // Every Flip resets the alpha mode to plain, so a blend or add mode must be set again each
  // frame.
  pixel_write_ = pixel_write_plain;
  alpha_ = 0;
}

void restore_front_buffer() {
  // Leaves buffer 0 shown, flipping (and so waiting for vertical sync) only when it is not.
  if (front_phys != kPhysFrameBuffer0) flip_buffers();
}

void set_cpu_clock(int32_t mhz) {
  // 64-bit so that mhz * 3000000 cannot overflow; the quotient truncates: 240 gives 720000000 /
  // 7372800 = 97, minus 8 is 89 (0x59), so the word is 0x5904; 200 gives 81 - 8 = 73 and 0x4904.
  // Only the low 16 bits are written.
  const int64_t steps = static_cast<int64_t>(mhz) * 3000000 / 7372800 - 8;
  const uint64_t word = (static_cast<uint64_t>(steps) << 8) | 4u;
  write_soc(kRegCpuClock, static_cast<uint16_t>(word));
}

void Gp2xDisplay::SetAlphaMode(int16_t value) {
  int32_t a = value;
  // So the whole int16 range ends up in -255..255.
  if (a <= -256) a = -255;
  if (a >= 255) a = 255;
  alpha_ = a;
  if (a == 0) {
    pixel_write_ = pixel_write_plain;
  } else if (a < 0) {
    pixel_write_ = pixel_write_blend;
  } else {
    pixel_write_ = pixel_write_add;
  }
}

uint16_t Gp2xDisplay::GetPixel(int32_t x, int32_t y) const {
  const int64_t px = static_cast<int64_t>(x) + viewport_x_;
  const int64_t py = static_cast<int64_t>(y) + viewport_y_;
  // Also 0 before Open, while there is no back buffer.
  if (back_buffer_ == nullptr || px < 0 || py < 0 || px >= width_ || py >= height_) return 0;
  return back_buffer_[py * width_ + px];
}

void Gp2xDisplay::GetSize(int32_t* out_width, int32_t* out_height) const {
  if (rotated_) {
    *out_width = height_;
    *out_height = width_;
  } else {
    *out_width = width_;
    *out_height = height_;
  }
}

void Gp2xDisplay::SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
  // A negative origin becomes 0 without shortening the size; the size is cut only at the right and
  // bottom: with width_ 320, x 300 and w 50 give width 20, and x 400 gives 0.
  const int64_t ox = x > 0 ? x : 0;
  const int64_t oy = y > 0 ? y : 0;
  int64_t vw = w, vh = h;
  if (ox + vw > width_) vw = width_ - ox;
  if (oy + vh > height_) vh = height_ - oy;
  viewport_x_ = static_cast<int32_t>(ox);
  viewport_y_ = static_cast<int32_t>(oy);
  viewport_width_ = static_cast<int32_t>(vw > 0 ? vw : 0);
  viewport_height_ = static_cast<int32_t>(vh > 0 ? vh : 0);
}

void Gp2xDisplay::Close() {
  if (back_buffer_ != nullptr) {
    glShutdown();
    back_buffer_ = nullptr;
  }
}

Gp2xDisplay::~Gp2xDisplay() {
  if (back_buffer_ != nullptr) {
    glShutdown();
    back_buffer_ = nullptr;
  }
  std::printf("Cleaning up...");
  if (soc_registers != nullptr) {
    write_soc(kRegClockControl, saved_clock_registers[0]);
    write_soc(kRegClockEnable, saved_clock_registers[1]);
  }
  // Lets any running blit finish before the clock is lowered and upper memory is closed.
  if (blitter_registers != nullptr) blitter_wait_idle();
  if (soc_registers != nullptr) write_soc(kRegCpuClock, kCpuClock200Mhz);
  UpperClose();
}
