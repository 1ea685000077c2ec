// The check a sound or music file passes before the mixer sees it (internal to runtime/sound, its
// tests and the fuzzer). The mixer's loaders trust what a file's header says: some headers make
// them free memory twice, overrun SDL's table of conversion steps, divide by zero, seek on
// forever, read bytes the file never gave them or write past their buffers, so such files never
// reach them. A sound effect goes to the loader its first bytes name; music goes to the decoder
// its name's extension names, as the mixer's load by name takes it, else to the one its first
// bytes name (MusicDecoder).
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
// chunk's first 16 bytes: uint16 encoding (1: PCM, 2: MS ADPCM, 0x11: IMA ADPCM), uint16
// channels, uint32 rate, uint32 bytes per second, uint16 block align, uint16 bits per sample. For
// both uses a file is refused when R, or the size of a chunk whose header lies within R, runs
// past the end of the file.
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
// little-endian 16-bit). Then SDL's own loader's walk decides: from byte 12 to the file's end
// without pad bytes (SDL skips only "fact" and "LIST" chunks before the format and fails at any
// other; the check walks past every chunk up to the first "fmt ", which covers that), then any
// chunk up to a "data" chunk. Refused when the file's end leaves no whole chunk header before
// that, or the format chunk is shorter than 16 bytes (SDL reads all 16 from a buffer of the
// chunk's size), takes 10 conversion steps or more, or is MS or IMA ADPCM with a block align of
// 0 (SDL's decoders divide by it). SDL also takes a sound effect that begins "RIFFWAVE" or
// "WAVEWAVE" as RIFF/WAVE without a size, its chunks from byte 8: only its walk, from byte 8,
// decides those.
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
// nor brought to 2 by the conversion's halvings (the loader writes past its buffer). The
// sound-effect loader also takes "FORMFFIA" as AIFF, its chunks from byte 8.
//
// 8SVX (sound effects only): "FORM", uint32 size, "8SVX", then chunks as in AIFF, walked with pad
// bytes from byte 12 until a "VHDR" and a "BODY" chunk were met. Refused when the file's end
// leaves no whole chunk header before that, or cuts a "VHDR" chunk's first 14 bytes (the loader
// reads them all, its uint16 rate last), or when a VHDR's rate takes 10 conversion steps or more
// (signed 8-bit mono samples).
//
// Creative Voice (sound effects only): "Creative Voice File", 0x1A, uint16 offset of the first
// block, then blocks { type byte, a 24-bit size L for types other than 0, then what the type
// holds }. The check walks the blocks from that offset as the loader reads them (voice_check.cpp):
// the loader reads a sound block's own fields and then its samples (type 1: rate code and pack,
// L - 2 samples; type 9: uint32 rate, bits, channels and 6 more bytes, L - 12 samples; type 2: L
// samples), 3 bytes of a silence block (type 3), 4 of an extended block (type 8: uint16 time
// constant, pack, mode), 2 + L of a marker (type 4) and L of any other, whatever L says. Refused
// when the loader would divide by zero (an extended block before any channel count is known,
// whose mode is 0; a silence block whose rate code differs from a rate of 256), take a sample
// size or channel count it never read (a silence or continuation block as the first sound), or
// convert its samples in 10 steps or more.
//
// Ogg Vorbis (both uses): every logical stream libvorbisfile finds in the file, as the mixer's
// loaders find them, is held against the conversion (little-endian 16-bit samples): a sound
// effect is decoded from the first, music from each in turn.
//
// FLAC: refused when a STREAMINFO that libFLAC's decoder reports takes 10 conversion steps or
// more (little-endian 16-bit samples). A sound effect is refused too when libFLAC's decoder,
// reading the whole file, reports an error, meets a frame whose channels, bits per sample or rate
// differ from the STREAMINFO's or whose block is longer than its largest block, or ends with more
// samples than the STREAMINFO counts (when it counts any): the mixer's FLAC loader for sound
// effects crashes on frames that differ from what STREAMINFO promises, libFLAC reads them without
// harm, and the music decoder plays them.
//
// A sound effect shorter than 12 bytes is refused (every loader reads a longer header than it
// holds); so is music of the wave decoder shorter than 12 bytes that begins "RIFF" or "FORM".
// Files of other types (tracker modules, MIDI, MP3, whose decoders play at the mixer's own rate)
// and files the loaders reject by their first bytes go to the mixer.
#pragma once

#include <cstdint>
#include <cstdio>

// What the file is loaded as: music, or a sound effect (which the mixer decodes whole).
enum class SoundUse { kMusic, kEffect };

// The decoder the mixer plays a music file with. The mixer's load by name takes it from the
// name's extension (letter case ignored): ".wav" the wave decoder (RIFF/WAVE and AIFF), ".ogg"
// Ogg Vorbis, ".flac" FLAC, ".mid", ".midi", ".kar", ".mp3", ".mpg", ".mpeg" and ".mad" decoders
// that play at the mixer's own rate. Any other name leaves it to the file's first 12 bytes
// (kByContent): "RIFF" with "WAVE" at byte 8, or "FORM", the wave decoder; "OggS" Ogg Vorbis;
// "fLaC" FLAC; anything else MIDI, MP3 or a tracker module.
enum class MusicDecoder { kByContent, kWave, kOggVorbis, kFlac, kOwnRate };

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

// Checks the file open on stream from its start for the use (music of the decoder its first
// bytes name); the stream's position is left anywhere.
SoundFileCheck check_sound_file(std::FILE* stream, SoundUse use);
// Checks the music file open on stream from its start for the decoder; the stream's position
// is left anywhere.
SoundFileCheck check_music_file(std::FILE* stream, MusicDecoder decoder);

// The format steps of the sample formats the loaders hand to SDL's conversion.
constexpr int kLittle16Steps = 0;
constexpr int kSigned8OrBig16Steps = 1;
constexpr int kUnsigned8Steps = 2;

// The steps of SDL's conversion of samples of the format (its steps: 0, 1 or 2), channel field
// and rate field to the mixer's output, counted up to 10.
int conversion_steps(int format_steps, uint32_t channel_field, uint32_t rate_field);
// Whether that conversion overruns SDL's table (10 steps or more).
bool conversion_overruns(int format_steps, uint32_t channel_field, uint32_t rate_field);

// The library-read parts of the check (flac_check.cpp, ogg_check.cpp, voice_check.cpp), each over
// the file open on stream, read from its start, the stream's position left anywhere; true when
// the file may go to the mixer.
// FLAC as a sound effect: libFLAC decodes it as a whole and clean stream whose frames keep to its
// STREAMINFO, which the conversion takes.
bool flac_effect_fits(std::FILE* stream);
// FLAC as music: every STREAMINFO libFLAC reports is one the conversion takes.
bool flac_music_fits(std::FILE* stream);
// Ogg Vorbis: every logical stream libvorbisfile finds has a format the conversion takes.
bool ogg_vorbis_fits(std::FILE* stream);
// A Creative Voice file of file_size bytes as a sound effect, walked as the loader reads it.
bool voice_effect_fits(std::FILE* stream, uint64_t file_size);

// Reads size bytes at offset at of the stream; false when the file ends first.
bool read_sound_bytes(std::FILE* stream, uint64_t at, uint8_t* buffer, size_t size);
