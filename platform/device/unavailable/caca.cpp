// libcaca, SDL's text-mode video driver (the handheld has no text console to draw into): the
// library cannot be started, so SDL's caca driver fails to open.
#include "platform/device/unavailable/unavailable.h"

namespace {

constexpr const char* kBackend = "libcaca";

}  // namespace

// The canvas and display of libcaca's old interface, which SDL reads after a successful start.
extern "C" {
void* __caca0_cv = nullptr;
void* __caca0_dp = nullptr;
}

extern "C" int __caca0_init() { return -1; }

extern "C" void __caca0_end() {}
extern "C" void __caca0_free_bitmap(void*) {}

ZT_NEVER_CALLED(kBackend, __caca0_create_bitmap)
ZT_NEVER_CALLED(kBackend, __caca0_get_event)
ZT_NEVER_CALLED(kBackend, caca_dither_bitmap)
ZT_NEVER_CALLED(kBackend, caca_get_canvas_height)
ZT_NEVER_CALLED(kBackend, caca_get_canvas_width)
ZT_NEVER_CALLED(kBackend, caca_refresh_display)
