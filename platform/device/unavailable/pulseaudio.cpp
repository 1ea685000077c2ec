// PulseAudio (no static archive, no sound server on the handheld): connecting fails, so SDL's
// PulseAudio driver reports itself unavailable and SDL goes on to OSS.
#include "platform/device/unavailable/unavailable.h"

namespace {

constexpr const char* kBackend = "PulseAudio";
// PulseAudio's error code for a refused connection.
constexpr int kConnectionRefused = 6;

}  // namespace

extern "C" void* pa_simple_new(const char*, const char*, int, const char*, const char*, const void*,
                               const void*, const void*, int* error) {
  if (error != nullptr) *error = kConnectionRefused;
  return nullptr;
}

extern "C" void* pa_mainloop_new() { return nullptr; }

extern "C" void pa_simple_free(void*) {}
extern "C" void pa_mainloop_free(void*) {}
extern "C" void pa_context_disconnect(void*) {}
extern "C" void pa_context_unref(void*) {}
extern "C" int pa_stream_disconnect(void*) { return 0; }
extern "C" void pa_stream_unref(void*) {}
extern "C" void pa_operation_unref(void*) {}

ZT_NEVER_CALLED(kBackend, pa_channel_map_init_auto)
ZT_NEVER_CALLED(kBackend, pa_context_connect)
ZT_NEVER_CALLED(kBackend, pa_context_get_state)
ZT_NEVER_CALLED(kBackend, pa_context_new)
ZT_NEVER_CALLED(kBackend, pa_context_set_name)
ZT_NEVER_CALLED(kBackend, pa_mainloop_get_api)
ZT_NEVER_CALLED(kBackend, pa_mainloop_iterate)
ZT_NEVER_CALLED(kBackend, pa_operation_cancel)
ZT_NEVER_CALLED(kBackend, pa_operation_get_state)
ZT_NEVER_CALLED(kBackend, pa_stream_connect_playback)
ZT_NEVER_CALLED(kBackend, pa_stream_drain)
ZT_NEVER_CALLED(kBackend, pa_stream_get_state)
ZT_NEVER_CALLED(kBackend, pa_stream_new)
ZT_NEVER_CALLED(kBackend, pa_stream_writable_size)
ZT_NEVER_CALLED(kBackend, pa_stream_write)
