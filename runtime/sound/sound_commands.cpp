// The sound-effect commands: load, play, query and halt sounds in the engine's sample slots.
#include "runtime/sound/sound_commands.h"

#include "runtime/core/number.h"
#include "runtime/files/media_lookup.h"
#include "runtime/sound/sample_slot.h"
#include "runtime/sound/sound_device.h"

namespace {

// Slot number of a command: the integer part, capped at the highest command slot.
int32_t command_slot(double slot) {
  int32_t s = to_int32(slot);
  return s > kCommandSlotLimit ? kCommandSlotLimit : s;
}

}  // namespace

void cmd_load_sound(RtString& file_name, double slot, double buffer_count) {
  // Without the room (allocation failed) the name cannot be resolved in place: no load. A name
  // that is not found is still handed to the load, which then fails.
  if (resolve_media_name(&file_name) == MediaLookup::kNoRoom) {
    return;
  }
  int32_t s = command_slot(slot);
  if (s < 0) {
    return;
  }
  sample_slots[s].Load(sound_device, file_name.CStr(), to_int32(buffer_count));
}

double cmd_play_sound(double slot, double pan, double volume) {
  int32_t s = command_slot(slot);
  if (s < 0) {
    return -1.0;
  }
  double p = pan < -1.0 ? -1.0 : pan;
  p = p > 1.0 ? 1.0 : p;
  int32_t pan_value = to_int32(p * 255.0);
  double v = volume * 100.0;
  int32_t percent;
  if (v >= 100.0) {
    percent = 100;
  } else if (v < 0.0) {
    percent = 0;
  } else {
    percent = to_int32(v);
  }
  int32_t channel = sample_slots[s].Play(pan_value, percent, 0);
  if (channel >= 0) {
    return static_cast<double>(s) * 256.0 + channel;
  }
  return channel;
}

double cmd_sound_playing(double play_id) {
  int32_t id = to_int32(play_id);
  if (id < 0) {
    return 0.0;
  }
  int32_t channel = id & 255;
  int32_t s = command_slot(static_cast<double>(id >> 8));
  return truth(sample_slots[s].IsPlaying(channel) != 0);
}

void cmd_stop_all_sounds() {
  for (int s = 0; s <= kCommandSlotLimit; ++s) {
    sample_slots[s].Stop();
  }
}
