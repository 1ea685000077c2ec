// Back ends that the handheld does not have, for the static link of SDL 1.2 and SDL_mixer 1.2.
//
// Debian's armel archives of SDL and SDL_mixer call into ALSA, PulseAudio, X11, libcaca and
// FluidSynth, which either ship no static archive or are not on the handheld at all. Each file of
// this folder stands in for one of those libraries: the calls with which SDL finds out whether
// the back end is there report that it is not (so SDL goes on to OSS audio at /dev/dsp and the
// frame buffer), releasing calls do nothing, and every other call, which SDL only makes on a back
// end it has opened, reports the fault on standard error and aborts. Nothing here pretends to work.
#pragma once

// Writes "<function>: the <back end> back end is not in the handheld build" and aborts.
[[noreturn]] void unavailable_backend_called(const char* backend, const char* function);

// Defines `function` with C linkage as a call that must never be made (see above). The
// signature does not matter: the call never returns.
#define ZT_NEVER_CALLED(backend, function) \
  extern "C" void function() { unavailable_backend_called(backend, #function); }
