// The stand-ins for back ends the handheld does not have: the calls that find a back end report
// it missing, releasing calls do nothing, and any other call reports itself and aborts.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

extern "C" {
int snd_pcm_open(void** pcm, const char* name, int stream, int mode);
const char* snd_strerror(int error);
void* pa_simple_new(const char*, const char*, int, const char*, const char*, const void*,
                    const void*, const void*, int* error);
void* pa_mainloop_new();
void* XOpenDisplay(const char* name);
int __caca0_init();
void* new_fluid_settings();
void snd_pcm_writei();
void XCreateWindow();
void pa_stream_write();
void fluid_synth_sfload();
void caca_refresh_display();
}

namespace {

TEST(UnavailableBackends, FindingABackEndReportsItMissing) {
  // pcm starts out non-null, pointing at itself, so seeing it null afterwards proves snd_pcm_open
  // cleared it.
  void* pcm = &pcm;
  EXPECT_EQ(snd_pcm_open(&pcm, "default", 0, 0), -ENODEV);
  EXPECT_EQ(pcm, nullptr);
  EXPECT_EQ(std::string(snd_strerror(-ENODEV)), "ALSA is not in the handheld build");
  int error = 0;
  EXPECT_EQ(pa_simple_new(nullptr, "test", 1, nullptr, "test", nullptr, nullptr, nullptr, &error),
            nullptr);
  EXPECT_NE(error, 0);
  EXPECT_EQ(pa_mainloop_new(), nullptr);
  EXPECT_EQ(XOpenDisplay(nullptr), nullptr);
  EXPECT_EQ(XOpenDisplay(":0"), nullptr);
  EXPECT_NE(__caca0_init(), 0);
  EXPECT_EQ(new_fluid_settings(), nullptr);
}

// EXPECT_DEATH runs each call in a child process and treats its expected message as a regular
// expression on stderr. The message names the call and the missing back end.
TEST(UnavailableBackends, AnyOtherCallReportsItselfAndAborts) {
  const struct {
    void (*call)();
    const char* message;
  } cases[] = {
      {snd_pcm_writei, "snd_pcm_writei: the ALSA back end is not in the handheld build\n"},
      {pa_stream_write, "pa_stream_write: the PulseAudio back end is not in the handheld build\n"},
      {XCreateWindow, "XCreateWindow: the X11 back end is not in the handheld build\n"},
      {caca_refresh_display,
       "caca_refresh_display: the libcaca back end is not in the handheld build\n"},
      {fluid_synth_sfload,
       "fluid_synth_sfload: the FluidSynth back end is not in the handheld build\n"},
  };
  for (const auto& c : cases) {
    EXPECT_DEATH(c.call(), c.message);
  }
}

}  // namespace
