// The check a sound or music file passes before the mixer sees it (internal to runtime/sound, its
// tests and the fuzzer). The mixer's loaders trust what a file's header says: some headers make
// them free memory twice, overrun SDL's table of conversion steps, seek on forever or write past
// their buffers, so such files never reach them. The mixer tells a sound effect's type by its
// first bytes; the check does the same for both uses.
//
// SDL's conversion to the mixer's output (44100 Hz, signed 16-bit little-endian, stereo) of
// samples of a rate, a channel count c (its low byte, all SDL keeps) and a sample format takes
// these steps, and 10 or more overrun its table:
// - for the format: 2 for unsigned 8-bit samples, 1 for signed 8-bit or big-endian 16-bit ones,
//   0 for little-endian 16-bit ones;
// - for the channels: none at all when c is 0 (doubling no channels never reaches stereo, the
//   steps are taken as 10); 1 when c is 1 or 6 (c becomes 2), then 1 for each halving while c is
//   even and c / 2 >= 2;
// - for the rate, when c is then 2 and the rate (taken as int32) / 100 is not 441: one for each
//   doubling of the lower one l of that rate and 44100 (h the higher; l taken as uint32, doubled
//   mod 2^32) while 2 * l / 100 <= h / 100 (divisions rounding down).
//
// RIFF/WAVE (little-endian): "RIFF", uint32 size R (the bytes after these 8), "WAVE", then chunks
// { 4-byte id, uint32 size S, S bytes, one pad byte when S is odd } up to byte 8 + R. A "fmt "
// chunk's first 16 bytes: uint16 encoding (1: PCM), uint16 channels, uint32 rate, uint32 bytes
// per second, uint16 block align, uint16 bits per sample. For both uses a file is refused when R,
// or the size of a chunk whose header lies within R, runs past the end of the file.
// Music then follows the music loader's walk of the chunks: from byte 12 up to the end of the file
// (not of R), each chunk right after the last one's S bytes (no pad byte). The first of these
// steps that decides leaves the file to the mixer, which reports it, or refuses it:
// 1. The format: chunks are read whole. Refused when the file's end leaves no whole chunk header
//    (the loader reads one it never got); a chunk of size 0 or of 0x80000000 or more, or whose
//    bytes do not fit in the file, goes to the mixer; "fact" and "LIST" chunks are skipped; the
//    next chunk is the format. Refused when its id is not "fmt " (the loader frees
//    it twice) or it is shorter than 16 bytes (read past its end); to the mixer when it is not
//    PCM of 8 or 16 bits per sample.
// 2. The data, from the end of the format chunk: refused when fewer than 8 bytes are left (the
//    loader seeks on forever, or by a size it never read); an id "data" ends the search; a size
//    of 0x80000000 or more goes to the mixer; else the chunk's S bytes are skipped.
// 3. The conversion, with 8-bit samples unsigned and 16-bit ones little-endian: refused at 10
//    steps or more.
// A sound effect is refused when a "fmt " chunk of 16 bytes or more of the padded walk within R
// would take 10 conversion steps or more (8-bit samples unsigned, all others decoded to
// little-endian 16-bit); then SDL's own loader's walk decides: from byte 12 to the file's end
// without pad bytes, any chunk skipped up to the first "fmt " (refused when that format takes 10
// steps or more), then any up to a "data" chunk; refused when the file's end leaves no whole
// chunk header before that.
//
// AIFF (big-endian): "FORM", uint32 size, "AIFF" or "AIFC", then chunks as in RIFF. A "COMM"
// chunk: int16 channels, uint32 frames, int16 bits per sample, the rate as an 80-bit IEEE
// extended float; an "SSND" chunk begins with a uint32 offset and a uint32 block size. The
// loaders walk from byte 12 until both were met, the sound-effect loader with pad bytes, the
// music loader without. Both uses refuse a file whose end leaves no whole chunk header, or no
// whole offset and block size of the "SSND" chunk, before that walk ends (the loaders read what
// they never got), or whose "COMM" chunk is shorter than 18 bytes or cut by the file's end, has
// channels of 0 or below, a rate that is negative, below 1 or 2^31 Hz or more, or a conversion
// (signed 8-bit or big-endian 16-bit samples) of 10 steps or more with the rate rounded down or
// up. A sound effect is refused too when its channels are neither 1
// nor brought to 2 by the conversion's halvings (the loader writes past its buffer).
//
// Creative Voice (sound effects only): "Creative Voice File", 0x1A, uint16 offset of the first
// block, then blocks { type byte; for types other than 0, a 24-bit size; size bytes }. Walked from
// that offset and from byte 26, up to a block of type 0 or the file's end, refused when a block of
// type 8 (uint16 time constant t, pack, mode) has mode 0 (the loader divides by zero) or, taken as
// unsigned 8-bit stereo at 256000000 / (65536 - t) / 2 Hz, takes 10 conversion steps or more, or
// when a block of type 9 (uint32 rate, bits, channels) takes 10 or more (unsigned 8-bit samples
// when bits is 8, else little-endian 16-bit ones).
//
// Ogg (both uses): "OggS"; the first packet of the first page is the Vorbis identification header
// (0x01, "vorbis", uint32 version, uint8 channels, uint32 rate): refused when its conversion
// (little-endian 16-bit samples) takes 10 steps or more.
//
// FLAC (sound effects only; music plays every such file): "fLaC", then the STREAMINFO block.
// Refused when its conversion (little-endian 16-bit samples) takes 10 steps or more, or when
// libFLAC's decoder, reading the whole file, reports an error, meets a frame whose channels, bits
// per sample or rate differ from the STREAMINFO's or whose block is longer than its largest
// block, or ends with more samples than the STREAMINFO counts (when it counts any). The mixer's
// FLAC loader crashes on frames that differ from what STREAMINFO promises; libFLAC reads them
// without harm.
//
// Files of other types (tracker modules, MIDI, MP3) and files too short to tell go to the mixer.
#pragma once

#include <cstdint>
#include <cstdio>

// What the file is loaded as: music, or a sound effect (which the mixer decodes whole).
enum class SoundUse { kMusic, kEffect };

// What the check makes of a file.
enum class SoundFileCheck {
  // For the mixer: a regular file that none of the rules refuses.
  kFits,
  // Not a regular file (a FIFO, a device, a folder): the mixer's reads would wait or never end.
  kNoRegularFile,
  // A RIFF/WAVE file whose RIFF size or a chunk's size runs past the end of the file, or one
  // that could not be read to check it.
  kPastItsEnd,
  // A file whose sizes fit but that the mixer's loader for it would crash or hang on.
  kBreaksTheMixer,
};

// Checks the file open on stream from its start for the use; the stream's position is left
// anywhere.
SoundFileCheck check_sound_file(std::FILE* stream, SoundUse use);

// The steps of SDL's conversion of samples of the format (its steps: 0, 1 or 2), channel field
// and rate field to the mixer's output, counted up to 10.
int conversion_steps(int format_steps, uint32_t channel_field, uint32_t rate_field);

// Whether libFLAC decodes the FLAC file open on stream (from its start) as a whole and clean
// stream whose frames keep to its STREAMINFO. The stream's position is left anywhere.
bool flac_decodes_cleanly(std::FILE* stream);
