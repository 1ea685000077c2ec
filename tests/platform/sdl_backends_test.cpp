// SDL 1.2 and SDL_mixer 1.2 as the handheld build links them (static, with the stand-ins of
// back ends the handheld lacks): asking for one of those back ends fails with SDL's own error
// instead of reaching a stand-in that aborts. Each case runs in a child process of its own
// (SDL's state, the variables it reads) and reports on standard error.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "tests/support/process_runner.h"

namespace {

// Sets the variable (with DISPLAY unset), runs SDL_Init for the subsystem, reports and exits 0.
void init_with(const char* name, const char* value, const char* display, Uint32 subsystem) {
  unsetenv("DISPLAY");
  if (display[0] != '\0') setenv("DISPLAY", display, 1);
  setenv(name, value, 1);
  char driver[32];
  if (SDL_Init(subsystem) != 0) {
    std::fprintf(stderr, "failed: %s\n", SDL_GetError());
  } else if (subsystem == SDL_INIT_AUDIO && SDL_AudioDriverName(driver, sizeof driver) == nullptr) {
    std::fprintf(stderr, "no driver: %s\n", SDL_GetError());
  } else {
    std::fprintf(stderr, "opened\n");
  }
  SDL_Quit();
  std::exit(0);
}

TEST(SdlBackends, AudioBackEndsTheHandheldLacksAreUnavailable) {
  for (const char* driver : {"alsa", "pulse"}) {
    EXPECT_EXIT(init_with("SDL_AUDIODRIVER", driver, "", SDL_INIT_AUDIO),
                testing::ExitedWithCode(0), "^no driver: No available audio device\n")
        << driver;
  }
}

TEST(SdlBackends, VideoBackEndsTheHandheldLacksFailToOpen) {
  for (const char* display : {"", ":0"}) {
    for (const char* driver : {"x11", "dga", "caca"}) {
      EXPECT_EXIT(init_with("SDL_VIDEODRIVER", driver, display, SDL_INIT_VIDEO),
                  testing::ExitedWithCode(0), "^failed: ")
          << driver << " with DISPLAY " << display;
    }
  }
}

// With no driver asked for, SDL passes over ALSA and PulseAudio and reaches OSS at the device
// that AUDIODEV names (for /dev/dsp, which this machine need not have): an existing file is taken
// as the OSS device, a missing one leaves no audio device at all.
void init_audio_at(const std::string& device) {
  unsetenv("SDL_AUDIODRIVER");
  setenv("AUDIODEV", device.c_str(), 1);
  char driver[32];
  if (SDL_Init(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "failed: %s\n", SDL_GetError());
  } else if (SDL_AudioDriverName(driver, sizeof driver) == nullptr) {
    std::fprintf(stderr, "no driver: %s\n", SDL_GetError());
  } else {
    std::fprintf(stderr, "driver %s\n", driver);
  }
  SDL_Quit();
  std::exit(0);
}

TEST(SdlBackends, AudioFallsThroughToOss) {
  TempFolder dir;
  write_file(dir.at("dsp"), "");
  EXPECT_EXIT(init_audio_at(dir.at("dsp")), testing::ExitedWithCode(0), "^driver dsp\n");
  EXPECT_EXIT(init_audio_at(dir.at("no-dsp")), testing::ExitedWithCode(0),
              "^no driver: No available audio device\n");
}

// With no driver asked for and an X display named, SDL passes over the X11 stand-in and tries
// the frame buffer at the device SDL_FBDEV names (for /dev/fb0): an ordinary file is taken as
// that device and fails as no frame buffer; past a missing one SDL reaches the libcaca stand-in,
// which fails to start.
void init_video_at(const std::string& device) {
  unsetenv("SDL_VIDEODRIVER");
  setenv("DISPLAY", ":0", 1);
  setenv("SDL_FBDEV", device.c_str(), 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "failed: %s\n", SDL_GetError());
  } else {
    char driver[32];
    std::fprintf(stderr, "driver %s\n", SDL_VideoDriverName(driver, sizeof driver));
  }
  SDL_Quit();
  std::exit(0);
}

TEST(SdlBackends, VideoFallsThroughToTheFrameBuffer) {
  TempFolder dir;
  write_file(dir.at("fb0"), "");
  EXPECT_EXIT(init_video_at(dir.at("fb0")), testing::ExitedWithCode(0),
              "^failed: Couldn't get console hardware info\n");
  EXPECT_EXIT(init_video_at(dir.at("no-fb0")), testing::ExitedWithCode(0),
              "^failed: Unable to initialize libcaca\n");
}

// Loads a MIDI file with a sound font named: FluidSynth's settings cannot be made, and the song
// is not loaded through it.
void load_midi(const std::string& tune, const std::string& font) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_SOUNDFONTS", font.c_str(), 1);
  if (Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024) != 0) {
    std::fprintf(stderr, "no audio: %s\n", Mix_GetError());
    std::exit(1);
  }
  Mix_Music* music = Mix_LoadMUS(tune.c_str());
  std::fprintf(stderr, music != nullptr ? "loaded\n" : "not loaded\n");
  if (music != nullptr) Mix_FreeMusic(music);
  Mix_CloseAudio();
  std::exit(0);
}

TEST(SdlBackends, MidiWithASoundFontLoadsNothingThroughFluidSynth) {
  TempFolder dir;
  // A format-0 MIDI file of one note, and a file where the sound font is looked for.
  const std::string midi(
      "MThd\0\0\0\6\0\0\0\1\0\x60"
      "MTrk\0\0\0\x0c\0\x90\x3c\x40\x60\x80\x3c\x40\0\xff\x2f\0",
      34);
  write_file(dir.at("tune.mid"), midi);
  write_file(dir.at("font.sf2"), "not a sound font");
  EXPECT_EXIT(load_midi(dir.at("tune.mid"), dir.at("font.sf2")), testing::ExitedWithCode(0),
              "loaded\n");
}

}  // namespace
