// The check a music file passes before the mixer sees it (internal to runtime/sound, its tests
// and the fuzzer). The mixer's music loader trusts the chunk sizes of a RIFF/WAVE file and
// frees memory twice on sizes that run past the file's end, so such a file never reaches it.
//
// RIFF/WAVE layout (little-endian): "RIFF", uint32 size R (the bytes after these 8), "WAVE",
// then chunks { 4-byte id, uint32 size S, S bytes, one pad byte when S is odd } up to byte
// 8 + R.
#pragma once

#include <cstdio>

// What the check makes of a music file.
enum class MusicFileCheck {
  // For the mixer: a regular file that is no RIFF/WAVE file (or too short to tell), or one whose
  // RIFF size and chunk sizes all end within the file.
  kFits,
  // Not a regular file (a FIFO, a device, a folder): the mixer's open would wait or its reads
  // never end.
  kNoRegularFile,
  // A RIFF/WAVE file whose RIFF size or a chunk's size runs past the end of the file, or one
  // that could not be read to check it.
  kPastItsEnd,
};

// Checks the file open on stream from its start; the stream's position is left anywhere.
MusicFileCheck check_music_file(std::FILE* stream);
