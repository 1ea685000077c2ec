// The check a music file passes before the mixer sees it (internal to runtime/sound, its tests
// and the fuzzer). The mixer's music loader trusts what a RIFF/WAVE file says: it frees memory
// twice on chunk sizes that run past the file's end, and it crashes or hangs on some files whose
// sizes all fit, so such files never reach it.
//
// RIFF/WAVE layout (little-endian): "RIFF", uint32 size R (the bytes after these 8), "WAVE",
// then chunks { 4-byte id, uint32 size S, S bytes, one pad byte when S is odd } up to byte
// 8 + R. A "fmt " chunk's first 16 bytes: uint16 encoding (1: PCM), uint16 channels, uint32
// rate, uint32 bytes per second, uint16 block align, uint16 bits per sample.
//
// When all sizes fit, the check follows the loader's own walk of the chunks: from byte 12 up to
// the end of the file (not of the RIFF size), each chunk right after the last one's S bytes (no
// pad byte). The first of these steps that decides leaves the file to the mixer, which reports
// it, or refuses it:
// 1. The format: chunks are read whole. A chunk of size 0 or of 0x80000000 or more, or whose
//    header or bytes do not fit in the file, goes to the mixer; "fact" and "LIST" chunks are
//    skipped; the next chunk is the format. Refused when its id is not "fmt " (the loader frees
//    it twice) or it is shorter than 16 bytes (read past its end); to the mixer when it is not
//    PCM of 8 or 16 bits per sample.
// 2. The data, from the end of the format chunk: refused when fewer than 4 bytes are left (the
//    loader seeks on forever); an id "data" ends the search. Else refused when the size is cut by
//    the file's end; a size of 0x80000000 or more goes to the mixer (so does a "data" chunk's);
//    else the chunk's S bytes are skipped.
// 3. The conversion: refused when the channel count's low byte (all the loader keeps) is 0, or
//    when SDL's conversion to the mixer's output (44100 Hz, signed 16-bit, stereo) takes 10
//    steps or more, overrunning its table of them. The steps: 2 for 8-bit samples; for the
//    channels c (that low byte), 1 when c is 1 or 6 (c becomes 2), then 1 for each halving while
//    c is even and c / 2 >= 2; then, when c is 2 and the rate (taken as int32) / 100 is not 441,
//    one for each doubling of the lower one l of that rate and 44100 (h the higher; l taken as
//    uint32, doubled mod 2^32) while 2 * l / 100 <= h / 100 (divisions rounding down).
#pragma once

#include <cstdio>

// What the check makes of a music file.
enum class MusicFileCheck {
  // For the mixer: a regular file that is no RIFF/WAVE file (or too short to tell), or one whose
  // RIFF size and chunk sizes all end within the file and that the loader's walk leaves to it.
  kFits,
  // Not a regular file (a FIFO, a device, a folder): the mixer's open would wait or its reads
  // never end.
  kNoRegularFile,
  // A RIFF/WAVE file whose RIFF size or a chunk's size runs past the end of the file, or one
  // that could not be read to check it.
  kPastItsEnd,
  // A RIFF/WAVE file whose sizes fit but that the loader's walk refuses: the loader would crash
  // or hang on it.
  kBreaksTheMixer,
};

// Checks the file open on stream from its start; the stream's position is left anywhere.
MusicFileCheck check_music_file(std::FILE* stream);
