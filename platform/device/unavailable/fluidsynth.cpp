// FluidSynth, SDL_mixer's MIDI synthesiser (no static archive, and too large for the handheld):
// its settings cannot be made, so SDL_mixer loads no MIDI song through it.
#include "platform/device/unavailable/unavailable.h"

namespace {

constexpr const char* kBackend = "FluidSynth";

}  // namespace

extern "C" void* new_fluid_settings() { return nullptr; }

extern "C" void delete_fluid_settings(void*) {}
extern "C" int delete_fluid_synth(void*) { return 0; }
extern "C" int delete_fluid_player(void*) { return 0; }

ZT_NEVER_CALLED(kBackend, new_fluid_player)
ZT_NEVER_CALLED(kBackend, new_fluid_synth)
ZT_NEVER_CALLED(kBackend, fluid_player_add)
ZT_NEVER_CALLED(kBackend, fluid_player_add_mem)
ZT_NEVER_CALLED(kBackend, fluid_player_get_status)
ZT_NEVER_CALLED(kBackend, fluid_player_play)
ZT_NEVER_CALLED(kBackend, fluid_player_set_loop)
ZT_NEVER_CALLED(kBackend, fluid_player_stop)
ZT_NEVER_CALLED(kBackend, fluid_settings_setnum)
ZT_NEVER_CALLED(kBackend, fluid_synth_get_settings)
ZT_NEVER_CALLED(kBackend, fluid_synth_set_gain)
ZT_NEVER_CALLED(kBackend, fluid_synth_sfload)
ZT_NEVER_CALLED(kBackend, fluid_synth_write_s16)
