// ALSA (libasound ships no static archive): no sound card is there, so SDL's ALSA driver
// reports itself unavailable and SDL goes on to OSS.
#include <cerrno>

#include "platform/device/unavailable/unavailable.h"

namespace {

// Stands in for ALSA. Opening a PCM device fails with -ENODEV and a null handle, so SDL's ALSA
// driver gives up. Closing succeeds without doing anything. Every other listed function reports
// its own name with this back-end name and aborts.
constexpr const char* kBackend = "ALSA";

}  // namespace

// A null pcm is tolerated; otherwise the handle is left null alongside the error.
extern "C" int snd_pcm_open(void** pcm, const char*, int, int) {
  if (pcm != nullptr) *pcm = nullptr;
  return -ENODEV;
}

// Every error code gets the same fixed text.
extern "C" const char* snd_strerror(int) { return "ALSA is not in the handheld build"; }

extern "C" int snd_pcm_close(void*) { return 0; }

// Each of these symbols is a parameterless C function that aborts with the ALSA name; the real
// argument lists are ignored.
ZT_NEVER_CALLED(kBackend, snd_pcm_drain)
ZT_NEVER_CALLED(kBackend, snd_pcm_hw_params)
ZT_NEVER_CALLED(kBackend, snd_pcm_hw_params_any)
ZT_NEVER_CALLED(kBackend, snd_pcm_hw_params_copy)
ZT_NEVER_CALLED(kBackend, snd_pcm_hw_params_get_buffer_size)
ZT_NEVER_CALLED(kBackend, snd_pcm_hw_params_get_channels)
ZT_NEVER_CALLED(kBackend, snd_pcm_hw_params_get_period_size)
ZT_NEVER_CALLED(kBackend, snd_pcm_hw_params_get_periods)
ZT_NEVER_CALLED(kBackend, snd_pcm_hw_params_set_access)
ZT_NEVER_CALLED(kBackend, snd_pcm_hw_params_set_buffer_size_near)
ZT_NEVER_CALLED(kBackend, snd_pcm_hw_params_set_channels)
ZT_NEVER_CALLED(kBackend, snd_pcm_hw_params_set_format)
ZT_NEVER_CALLED(kBackend, snd_pcm_hw_params_set_period_size_near)
ZT_NEVER_CALLED(kBackend, snd_pcm_hw_params_set_periods_near)
ZT_NEVER_CALLED(kBackend, snd_pcm_hw_params_set_rate_near)
ZT_NEVER_CALLED(kBackend, snd_pcm_hw_params_sizeof)
ZT_NEVER_CALLED(kBackend, snd_pcm_nonblock)
ZT_NEVER_CALLED(kBackend, snd_pcm_recover)
ZT_NEVER_CALLED(kBackend, snd_pcm_sw_params)
ZT_NEVER_CALLED(kBackend, snd_pcm_sw_params_current)
ZT_NEVER_CALLED(kBackend, snd_pcm_sw_params_set_avail_min)
ZT_NEVER_CALLED(kBackend, snd_pcm_sw_params_set_start_threshold)
ZT_NEVER_CALLED(kBackend, snd_pcm_sw_params_sizeof)
ZT_NEVER_CALLED(kBackend, snd_pcm_writei)
