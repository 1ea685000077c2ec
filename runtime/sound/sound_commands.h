// The language's sound, music and movie commands, and the engine's current music.
//
// The commands use sample slots 0 to 127; a play id is slot * 256 + mixing channel. Movies are
// not played on this platform.
#pragma once

#include "runtime/core/rt_string.h"

typedef struct _Mix_Music Mix_Music;

// The playing music, or null; freed by engine shutdown.
extern Mix_Music* current_music;

// Highest slot number the commands reach; larger numbers are taken as this one.
constexpr int kCommandSlotLimit = 127;

// Resolves file_name in place (plain file or media-pack entry) and loads it into the slot; the
// string ends up holding the path that was read. Negative slots are ignored.
void cmd_load_sound(RtString& file_name, double slot, double buffer_count);
// Starts the slot's sound at volume 0..1 (pan -1..1 is not used); the play id, or a negative
// number when the sound was not started.
double cmd_play_sound(double slot, double pan, double volume);
// 1.0 while the mixing channel of the play id plays anything, else 0.0 (also for negative ids).
double cmd_sound_playing(double play_id);
// Halts every sound.
void cmd_stop_all_sounds();
// Replaces the current music with file_name (its plain path) and plays it looping at full
// volume; prints "PLAYMUSIC:" and the mixer's error when it does not load. The file is opened
// once, close-on-exec, and the mixer plays from that stream; its type comes from the name's
// extension as the mixer's load by name takes it. A name that opens as no regular file (a FIFO,
// a device, a folder), or a file the music check refuses (sound_check.h), fails as one that does
// not open.
void cmd_play_music(const RtString& file_name);
// Frees the current music and closes its file.
void cmd_stop_music();
// Prints that movies are not supported; 0.0.
double cmd_movie_stub();
// Prints that movies are not supported.
void cmd_play_movie(const RtString& file_name);
// Prints that movies are not supported.
void cmd_loop_movie(const RtString& file_name);
