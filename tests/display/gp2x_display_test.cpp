// Opening, flipping, closing and cleaning up the display, checked on the host model's registers,
// frame buffers and blit log.
#include "display/gp2x_display.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "display/display_internal.h"
#include "display/display_test_access.h"
#include "display/gl_shutdown.h"
#include "gl/gl_context.h"
#include "gl/gl_display_context.h"
#include "platform/host/host_model_test_access.h"
#include "tests/display/display_fixture.h"
#include "tests/support/captured_output.h"
#include "tests/support/host_display.h"
#include "upper/upper_memory.h"

namespace {

using Gp2xDisplayOpen = DisplayTest;

TEST_F(Gp2xDisplayOpen, SetsRegistersShowsBufferZeroAndClearsTheBackBuffer) {
  EXPECT_EQ(host_model_peek_system(0x0910), 0x5904);
  EXPECT_EQ(host_model_peek_system(0x090A), 0xFFFF);
  // Open sets the 0x400 bit of register 0x0904 on top of the model's starting value and keeps both
  // starting values in saved_clock_registers, which the exit clean-up writes back.
  EXPECT_EQ(host_model_peek_system(0x0904), kHostInitialReg0904 | 0x400);
  EXPECT_EQ(saved_clock_registers[0], kHostInitialReg0904);
  EXPECT_EQ(saved_clock_registers[1], kHostInitialReg090A);
  EXPECT_EQ(host_model_shown_address(), kShownAtOpen);
  EXPECT_EQ(back_phys, kBackAtOpen);
  EXPECT_EQ(front_phys, kShownAtOpen);
  EXPECT_EQ(display.back_buffer(), buffer_at(kBackAtOpen));
  EXPECT_EQ(display.front_buffer(), buffer_at(kShownAtOpen));
  // SetUp painted this buffer 0x1234 before the open, so all zeros shows the open cleared it.
  EXPECT_TRUE(differences(frame_at(kBackAtOpen), Frame(kW * kH, 0)).empty());

  EXPECT_EQ(display.width(), kW);
  EXPECT_EQ(display.height(), kH);
  EXPECT_EQ(display.pixel_count(), kW * kH);
  EXPECT_EQ(display.viewport_x(), 0);
  EXPECT_EQ(display.viewport_y(), 0);
  EXPECT_EQ(display.viewport_width(), kW);
  EXPECT_EQ(display.viewport_height(), kH);
  EXPECT_EQ(display.rotated(), 0);

  char expected[256];
  std::snprintf(expected, sizeof expected,
                "Got /dev/mem at %p\nGot blitter at: %p\ndummy blit\nclear bb\n"
                "BackBuffer is %p (virtual)\n",
                static_cast<void*>(upper_base), const_cast<BlitterRegisters*>(blitter_registers),
                static_cast<void*>(display.back_buffer()));
  // The open's whole standard output is compared exactly, pointers included, so any extra or
  // reordered message fails here.
  EXPECT_EQ(open_output, expected);

  // The dummy blit at once, then the clear with its own dummy blit.
  const auto& log = host_model_blit_log();
  // Dummy blit, clear, dummy blit, in that order: entries 0 and 2 are the dummies, entry 1 the
  // clear.
  ASSERT_EQ(log.size(), 3u);
  for (size_t i : {0u, 2u}) {
    EXPECT_EQ(log[i].rop, 0x3AAu);
    EXPECT_EQ(log[i].dst_control, 0x60u);
    EXPECT_EQ(log[i].src_control, 0x100u);
    EXPECT_EQ(log[i].pattern_control, 0u);
    EXPECT_EQ(log[i].dst_address, kShownAtOpen);
    EXPECT_EQ(log[i].src_address, kShownAtOpen);
    // The size packs the width in the low 16 bits and the height in the high 16, here 8 by 1.
    EXPECT_EQ(log[i].size, 8u | (1u << 16));
  }
  EXPECT_EQ(log[1].rop, 0x3F0u);
  EXPECT_EQ(log[1].dst_address, kBackAtOpen);
  EXPECT_EQ(log[1].dst_control, 0x20u);
  // 640 bytes per row: 320 pixels of two bytes each.
  EXPECT_EQ(log[1].dst_stride, 640u);
  EXPECT_EQ(log[1].pattern_control, 0x30u);
  EXPECT_EQ(log[1].pattern_fg, 0u);
  EXPECT_EQ(log[1].pattern_bg, 0u);
  EXPECT_EQ(log[1].size, 320u | (240u << 16));

  // The caches are flushed last.
  EXPECT_EQ(host_model_counters().cache_flushes, 1u);
  EXPECT_EQ(host_model_counters().dcache_entry_cleans, 512u);
  EXPECT_EQ(host_model_counters().write_buffer_drains, 1u);
}

TEST_F(Gp2xDisplayOpen, BuildsTheGlRenderTargetOnBothFrameBuffers) {
  ASSERT_NE(gl_render_target, nullptr);
  EXPECT_EQ(gl_render_target->count, 2);
  EXPECT_EQ(gl_render_target->width, kW);
  EXPECT_EQ(gl_render_target->height, kH);
  EXPECT_EQ(gl_render_target->frame_buffers[0], display.back_buffer());
  EXPECT_EQ(gl_render_target->frame_buffers[1], display.front_buffer());
  EXPECT_EQ(gl_current_context->zb, gl_render_target->surfaces[0]);

  display.Close();
  EXPECT_EQ(display.back_buffer(), nullptr);
  EXPECT_EQ(gl_render_target, nullptr);
  EXPECT_EQ(upper_base, nullptr);
  // A return of 1 means the close left nothing for glShutdown to free.
  EXPECT_EQ(glShutdown(), 1);  // nothing left to shut down
}

// Open again without a close, after a flip has left the open-time back buffer on the screen and it
// has been painted; the open must show the first buffer again and clear the other.
TEST_F(Gp2xDisplayOpen, ASecondOpenStartsAfresh) {
  display.SetAlphaMode(-40);
  display.Flip();
  paint(kBackAtOpen, 0x4321);
  capture_stdout();
  display.Open(0, kW, kH, 1);
  captured_stdout();
  ASSERT_NE(upper_base, nullptr);
  EXPECT_EQ(host_model_shown_address(), kShownAtOpen);
  EXPECT_EQ(back_phys, kBackAtOpen);
  EXPECT_EQ(display.back_buffer(), buffer_at(kBackAtOpen));
  EXPECT_TRUE(differences(frame_at(kBackAtOpen), Frame(kW * kH, 0)).empty());
  EXPECT_EQ(host_model_peek_system(0x0910), 0x5904);
  ASSERT_NE(gl_render_target, nullptr);
  EXPECT_EQ(gl_render_target->frame_buffers[0], display.back_buffer());
  EXPECT_EQ(display.rotated(), 1);
}

TEST_F(Gp2xDisplayOpen, TwoFlipsAlternateTheBuffersAndResetTheAlphaMode) {
  const uint64_t flips_at_open = host_model_counters().flips;
  uint16_t* first_back = display.back_buffer();
  uint16_t* first_front = display.front_buffer();

  display.SetAlphaMode(-128);
  display.Flip();
  EXPECT_EQ(host_model_shown_address(), kBackAtOpen);
  EXPECT_EQ(back_phys, kShownAtOpen);
  EXPECT_EQ(front_phys, kBackAtOpen);
  EXPECT_EQ(display.back_buffer(), first_front);
  EXPECT_EQ(display.front_buffer(), first_back);
  // Flip drops the alpha mode set before it and goes back to the plain pixel writer.
  EXPECT_EQ(display.alpha(), 0);
  EXPECT_EQ(display.pixel_write(), &pixel_write_plain);
  EXPECT_GT(host_model_counters().vsync_polls, 0u);

  // Drawing now lands in the buffer at 0x3101000.
  display.SetAlphaMode(100);
  // A one-pixel line in alpha mode 100 scales each RGB565 field by 100/256 and masks it: blue 0x1F
  // gives 12, green 0x7E0 gives 0x313 masked to 0x300, red 0xF800 gives 0x60E0 masked to 0x6000,
  // so the pixel is 0x630C.
  display.DrawLine(4, 4, 4, 4, 0xFFFF);
  EXPECT_EQ(
      host_model_pixel(pixel_phys(kShownAtOpen, 4, 4)),
      (100u * 0x1Fu >> 8) | ((100u * 0x7E0u >> 8) & 0x7E0u) | ((100u * 0xF800u >> 8) & 0xF800u));

  display.Flip();
  EXPECT_EQ(host_model_shown_address(), kShownAtOpen);
  EXPECT_EQ(back_phys, kBackAtOpen);
  EXPECT_EQ(display.back_buffer(), first_back);
  EXPECT_EQ(display.alpha(), 0);
  EXPECT_EQ(display.pixel_write(), &pixel_write_plain);
  EXPECT_EQ(host_model_counters().flips, flips_at_open + 2);
  // The shown address 0x3101000 is written split in halves: low 0x1000 to 0x2912 and 0x290E, high
  // 0x0310 to 0x2914 and 0x2910.
  EXPECT_EQ(host_model_peek_system(0x2912), 0x1000);
  EXPECT_EQ(host_model_peek_system(0x290E), 0x1000);
  EXPECT_EQ(host_model_peek_system(0x2914), 0x0310);
  EXPECT_EQ(host_model_peek_system(0x2910), 0x0310);
}

// Opens the display afresh on a model whose register 0x2920 holds `polarity`.
void reopen(HostVsyncMode vsync, uint16_t polarity) {
  display.Close();
  UpperClose();
  HostModelConfig config;
  config.vsync = vsync;
  host_model_reset(config);
  host_model_poke_system(0x2920, polarity);
  capture_stdout();
  display.Open(0, kW, kH, 0);
  captured_stdout();
}

// With instant vertical sync the blank is always there, so a flip that waits for the level its
// polarity names reads the status once; a wait for the other level would never end, and the
// alarm ends the child instead.
void three_flips_read_the_status_once_each(uint16_t polarity) {
  // Bounds a flip that waits for a level that never comes: the alarm's signal kills the child, so
  // its exit code is not 0.
  alarm(10);
  reopen(HostVsyncMode::kInstant, polarity);
  const uint64_t polls = host_model_counters().vsync_polls;
  for (int i = 0; i < 3; ++i) display.Flip();
  // _Exit skips the exit handlers; the code is 0 only if the three flips polled the status exactly
  // three times.
  std::_Exit(host_model_counters().vsync_polls - polls == 3 ? 0 : 1);
}

TEST_F(Gp2xDisplayOpen, FlipWaitsForTheVerticalSyncLevelOfThePolarity) {
  for (uint16_t polarity : {0x00, 0x40}) {
    EXPECT_EXIT(three_flips_read_the_status_once_each(polarity), testing::ExitedWithCode(0), "")
        << "polarity " << polarity;
  }
  // Timed vertical sync: each flip waits for a blank of the 60 Hz display; with both
  // polarities every wait ends.
  for (uint16_t polarity : {0x00, 0x40}) {
    reopen(HostVsyncMode::kTimed, polarity);
    EXPECT_EQ(vsync_polarity, polarity);
    for (int i = 0; i < 3; ++i) display.Flip();
    // Three flips, an odd number, leave the open-time back buffer on the screen.
    EXPECT_EQ(host_model_shown_address(), kBackAtOpen);
  }
}

TEST_F(Gp2xDisplayOpen, RestoreFrontBufferShowsBufferZeroAgain) {
  const uint64_t flips = host_model_counters().flips;
  // Buffer zero is already shown, so this restore does not flip.
  restore_front_buffer();
  EXPECT_EQ(host_model_counters().flips, flips);
  display.SetAlphaMode(9);
  flip_buffers();
  EXPECT_EQ(display.alpha(), 9);  // the plain flip keeps the alpha mode
  EXPECT_EQ(host_model_shown_address(), kBackAtOpen);
  restore_front_buffer();
  EXPECT_EQ(host_model_shown_address(), kShownAtOpen);
  EXPECT_EQ(front_phys, kShownAtOpen);
  // One flip from flip_buffers and one from the second restore.
  EXPECT_EQ(host_model_counters().flips, flips + 2);
}

TEST_F(Gp2xDisplayOpen, CpuClockRegister) {
  const struct {
    int32_t mhz;
    uint16_t word;
  } cases[] = {{240, 0x5904}, {200, 0x4904}, {100, ((100 * 3000000 / 7372800 - 8) << 8) | 4}};
  for (const auto& c : cases) {
    // The word is ((mhz * 3000000 / 7372800 - 8) << 8) | 4: for 240, 97 - 8 = 0x59 gives 0x5904;
    // for 200, 81 - 8 = 0x49 gives 0x4904.
    set_cpu_clock(c.mhz);
    EXPECT_EQ(host_model_peek_system(0x0910), c.word) << c.mhz;
  }
}

TEST_F(Gp2xDisplayOpen, SizeIsSwappedWhenRotated) {
  int32_t w = 0, h = 0;
  display.GetSize(&w, &h);
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  display_patch_rotated(1);
  display.GetSize(&w, &h);
  EXPECT_EQ(w, kH);
  EXPECT_EQ(h, kW);
}

// The clean-up runs as an exit handler. A handler registered before it runs after it and reports
// the registers, then ends the child.
void report_after_clean_up() {
  std::fflush(stdout);
  std::fprintf(stderr, "|0910=%04x 0904=%04x 090a=%04x upper=%s gl=%s busy=%u\n",
               host_model_peek_system(0x0910), host_model_peek_system(0x0904),
               host_model_peek_system(0x090A), upper_base ? "open" : "closed",
               gl_render_target ? "alive" : "gone", host_model_peek_blitter(0x34) & 1u);
  std::fflush(stderr);
  // _Exit keeps the remaining handlers from running a second time.
  std::_Exit(0);
}

void open_and_exit() {
  display.Close();
  UpperClose();
  reset_host_model_instant_vsync();
  // EXPECT_EXIT matches only standard error, so standard output is joined to it.
  dup2(2, 1);
  // Registered before init_display_globals adds the clean-up, so it runs after the clean-up, since
  // exit handlers run in reverse order of registration.
  std::atexit(report_after_clean_up);
  init_display_globals();
  init_display_globals();  // registers once only
  display.Open(0, kW, kH, 0);
  display.Flip();
  std::printf("\n<open>");
  // exit, unlike _Exit, runs the handlers: first the display clean-up, then the report.
  std::exit(0);
}

TEST(Gp2xDisplayCleanUp, RestoresRegistersAndClosesUpperMemoryAtExit) {
  // 0910 is back at the 200 MHz word and 0904 and 090a at the model's starting values; no newline
  // falls between "Cleaning up..." and the report.
  EXPECT_EXIT(open_and_exit(), testing::ExitedWithCode(0),
              "<open>Cleaning up\\.\\.\\.\\|0910=4904 0904=2a13 090a=5c3a upper=closed gl=gone "
              "busy=0\n$");
}

}  // namespace
