// The sound and music file check: a regular file, then for each type the mixer's loaders take
// the fields they trust, against what those loaders and SDL's conversion survive.
#include "runtime/sound/sound_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "runtime/core/byte_order.h"
#include "runtime/sound/sound_device.h"

namespace {

constexpr uint64_t kFormHeaderSize = 12;
constexpr uint64_t kChunkHeaderSize = 8;
constexpr uint64_t kFormatSize = 16;
// The music loader takes chunk sizes as int: from this size on it reports an error.
constexpr uint32_t kSizeTheLoaderRefuses = 0x80000000u;
// The steps SDL's conversion table holds.
constexpr int kConversionSteps = 10;
// The fmt encodings of SDL's ADPCM decoders, which divide by the block align.
constexpr uint16_t kMsAdpcm = 2;
constexpr uint16_t kImaAdpcm = 0x11;

constexpr SoundFileCheck kToTheMixer = SoundFileCheck::kFits;
constexpr SoundFileCheck kRefused = SoundFileCheck::kBreaksTheMixer;

static_assert(kMixerOutputChannels == 2, "the conversion steps are counted for stereo output");

uint16_t read_u16_be(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

uint32_t read_u32_be(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

// Whether the "fmt " chunk's first 16 bytes would overrun the conversion of a sound effect.
bool effect_format_overruns(const uint8_t* format) {
  const int steps = read_u16_le(format + 14) == 8 ? kUnsigned8Steps : kLittle16Steps;
  return conversion_overruns(steps, read_u16_le(format + 2), read_u32_le(format + 4));
}

// Whether SDL's loader would read past the "fmt " chunk's bytes or divide by zero on it, or its
// conversion would overrun: format holds the chunk's first 16 bytes.
bool effect_format_breaks(const uint8_t* format, uint32_t chunk_size) {
  if (chunk_size < kFormatSize) return true;
  const uint16_t encoding = read_u16_le(format);
  if ((encoding == kMsAdpcm || encoding == kImaAdpcm) && read_u16_le(format + 12) == 0) return true;
  return effect_format_overruns(format);
}

// The walk of SDL's own loader (sound effects) of a RIFF/WAVE file of file_size bytes: from byte
// `from` to the file's end, each chunk right after the last one's bytes (no pad byte), any chunk
// skipped up to the first "fmt ", then up to a "data" chunk.
SoundFileCheck check_effect_walk(std::FILE* stream, uint64_t from, uint64_t file_size) {
  bool format_seen = false;
  uint8_t chunk[kChunkHeaderSize];
  for (uint64_t at = from;; at += kChunkHeaderSize + read_u32_le(chunk + 4)) {
    // The loader would read a chunk header the file's end cuts, or none at all.
    if (at + kChunkHeaderSize > file_size) return kRefused;
    if (!read_sound_bytes(stream, at, chunk, sizeof chunk)) return SoundFileCheck::kPastItsEnd;
    if (format_seen && std::memcmp(chunk, "data", 4) == 0) return kToTheMixer;
    if (format_seen || std::memcmp(chunk, "fmt ", 4) != 0) continue;
    format_seen = true;
    // A format the file's end cuts fails the loader's read of the chunk.
    const uint32_t size = read_u32_le(chunk + 4);
    if (at + kChunkHeaderSize + size > file_size) return kToTheMixer;
    uint8_t format[kFormatSize] = {};
    if (size >= kFormatSize &&
        !read_sound_bytes(stream, at + kChunkHeaderSize, format, sizeof format)) {
      return SoundFileCheck::kPastItsEnd;
    }
    if (effect_format_breaks(format, size)) return kRefused;
  }
}

// The music loader's walk of a RIFF/WAVE file of file_size bytes whose sizes all fit.
SoundFileCheck check_loader_walk(std::FILE* stream, uint64_t file_size) {
  uint64_t at = kFormHeaderSize;
  uint8_t chunk[kChunkHeaderSize];
  uint32_t size = 0;
  for (;; at += kChunkHeaderSize + size) {
    // The loader would read a chunk header the file's end cuts, or none at all.
    if (at + kChunkHeaderSize > file_size) return kRefused;
    if (!read_sound_bytes(stream, at, chunk, sizeof chunk)) return SoundFileCheck::kPastItsEnd;
    size = read_u32_le(chunk + 4);
    if (size == 0 || size >= kSizeTheLoaderRefuses || at + kChunkHeaderSize + size > file_size) {
      return kToTheMixer;
    }
    if (std::memcmp(chunk, "fact", 4) != 0 && std::memcmp(chunk, "LIST", 4) != 0) break;
  }
  if (std::memcmp(chunk, "fmt ", 4) != 0 || size < kFormatSize) return kRefused;
  uint8_t format[kFormatSize];
  if (!read_sound_bytes(stream, at + kChunkHeaderSize, format, sizeof format)) {
    return SoundFileCheck::kPastItsEnd;
  }
  const uint16_t bits = read_u16_le(format + 14);
  if (read_u16_le(format) != 1 || (bits != 8 && bits != 16)) return kToTheMixer;
  for (at += kChunkHeaderSize + size;; at += kChunkHeaderSize + size) {
    if (at + kChunkHeaderSize > file_size) return kRefused;
    if (!read_sound_bytes(stream, at, chunk, sizeof chunk)) return SoundFileCheck::kPastItsEnd;
    size = read_u32_le(chunk + 4);
    if (size >= kSizeTheLoaderRefuses) return kToTheMixer;
    if (std::memcmp(chunk, "data", 4) == 0) break;
  }
  const int steps = bits == 8 ? kUnsigned8Steps : kLittle16Steps;
  return conversion_overruns(steps, read_u16_le(format + 2), read_u32_le(format + 4)) ? kRefused
                                                                                      : kToTheMixer;
}

SoundFileCheck check_wave(std::FILE* stream, const uint8_t* header, uint64_t file_size,
                          SoundUse use) {
  const uint64_t riff_end = 8 + uint64_t{read_u32_le(header + 4)};
  if (riff_end > file_size) return SoundFileCheck::kPastItsEnd;
  // Every chunk whose header lies within the RIFF size; a header cut by its end is no chunk.
  uint64_t at = kFormHeaderSize;
  while (at + kChunkHeaderSize <= riff_end) {
    uint8_t chunk[kChunkHeaderSize];
    if (!read_sound_bytes(stream, at, chunk, sizeof chunk)) return SoundFileCheck::kPastItsEnd;
    const uint64_t size = read_u32_le(chunk + 4);
    if (at + kChunkHeaderSize + size > file_size) return SoundFileCheck::kPastItsEnd;
    if (use == SoundUse::kEffect && std::memcmp(chunk, "fmt ", 4) == 0 && size >= kFormatSize) {
      uint8_t format[kFormatSize];
      if (!read_sound_bytes(stream, at + kChunkHeaderSize, format, sizeof format)) {
        return SoundFileCheck::kPastItsEnd;
      }
      if (effect_format_overruns(format)) return kRefused;
    }
    at += kChunkHeaderSize + size + (size & 1);
  }
  return use == SoundUse::kEffect ? check_effect_walk(stream, kFormHeaderSize, file_size)
                                  : check_loader_walk(stream, file_size);
}

// The channel count the conversion's halvings leave (1 and 6 become 2).
unsigned channels_after_conversion(unsigned channels) {
  if (channels == 1 || channels == 6) return 2;
  while (channels % 2 == 0 && channels / 2 >= 2) channels /= 2;
  return channels;
}

// The 80-bit extended float at p, rounded down and up into *low and *high when it lies in
// [1, 2^31); false when it does not (or is negative, an infinity or not a number).
bool extended_rate(const uint8_t* p, uint32_t* low, uint32_t* high) {
  if ((p[0] & 0x80) != 0) return false;
  const int exponent = (p[0] & 0x7F) << 8 | p[1];
  uint64_t mantissa = 0;
  for (int i = 2; i < 10; ++i) mantissa = mantissa << 8 | p[i];
  // The value is mantissa * 2^(exponent - 16383 - 63); it is at least 1 and below 2^31 only with
  // the top mantissa bit set and an exponent of 16383 to 16413.
  const int power = exponent - 16383;
  if ((mantissa >> 63) == 0 || power < 0 || power > 30) return false;
  const int shift = 63 - power;
  *low = static_cast<uint32_t>(mantissa >> shift);
  const bool whole = (mantissa & ((uint64_t{1} << shift) - 1)) == 0;
  *high = *low + (whole ? 0 : 1);
  return true;
}

// Whether a COMM chunk's 18 bytes hold a format the AIFF loaders would break on.
bool aiff_format_breaks(const uint8_t* comm, SoundUse use) {
  const int16_t channels = static_cast<int16_t>(read_u16_be(comm));
  if (channels <= 0) return true;
  uint32_t low = 0;
  uint32_t high = 0;
  if (!extended_rate(comm + 8, &low, &high)) return true;
  const uint32_t channel_field = static_cast<uint32_t>(channels);
  if (conversion_overruns(kSigned8OrBig16Steps, channel_field, low) ||
      conversion_overruns(kSigned8OrBig16Steps, channel_field, high)) {
    return true;
  }
  return use == SoundUse::kEffect && channels_after_conversion(channel_field & 0xFFu) != 2;
}

// The AIFF loaders' walk: from byte `from`, each chunk after the last one's bytes (and its pad
// byte for the sound-effect loader; the music loader takes none), until both the "COMM" and the
// "SSND" chunk were met.
SoundFileCheck check_aiff(std::FILE* stream, uint64_t from, uint64_t file_size, SoundUse use) {
  constexpr uint64_t kCommSize = 18;
  constexpr uint64_t kSoundHeaderSize = 8;
  const bool padded = use == SoundUse::kEffect;
  bool comm_seen = false;
  bool ssnd_seen = false;
  for (uint64_t at = from; !comm_seen || !ssnd_seen;) {
    // The loaders would read a chunk header, or the sound data's offset and block size, that
    // the file's end cuts (or that is not there at all).
    if (at + kChunkHeaderSize > file_size) return kRefused;
    uint8_t chunk[kChunkHeaderSize];
    if (!read_sound_bytes(stream, at, chunk, sizeof chunk)) return SoundFileCheck::kPastItsEnd;
    const uint64_t size = read_u32_be(chunk + 4);
    if (std::memcmp(chunk, "COMM", 4) == 0) {
      comm_seen = true;
      uint8_t comm[kCommSize];
      if (size < kCommSize || !read_sound_bytes(stream, at + kChunkHeaderSize, comm, sizeof comm) ||
          aiff_format_breaks(comm, use)) {
        return kRefused;
      }
    } else if (std::memcmp(chunk, "SSND", 4) == 0) {
      ssnd_seen = true;
      if (at + kChunkHeaderSize + kSoundHeaderSize > file_size) return kRefused;
    }
    at += kChunkHeaderSize + size + (padded ? (size & 1) : 0);
  }
  return kToTheMixer;
}

// The sound-effect loader's walk of an 8SVX file: from byte 12 with pad bytes until both a
// "VHDR" and a "BODY" chunk were met; it stops, failing, at a chunk of size 0.
SoundFileCheck check_8svx(std::FILE* stream, uint64_t file_size) {
  // The loader reads three uint32 fields, then the rate.
  constexpr uint64_t kVoiceHeaderRead = 14;
  bool header_seen = false;
  bool body_seen = false;
  for (uint64_t at = kFormHeaderSize; !header_seen || !body_seen;) {
    if (at + kChunkHeaderSize > file_size) return kRefused;
    uint8_t chunk[kChunkHeaderSize];
    if (!read_sound_bytes(stream, at, chunk, sizeof chunk)) return SoundFileCheck::kPastItsEnd;
    const uint64_t size = read_u32_be(chunk + 4);
    if (size == 0) return kToTheMixer;
    if (std::memcmp(chunk, "VHDR", 4) == 0) {
      header_seen = true;
      uint8_t header[kVoiceHeaderRead];
      if (!read_sound_bytes(stream, at + kChunkHeaderSize, header, sizeof header) ||
          conversion_overruns(kSigned8OrBig16Steps, 1, read_u16_be(header + 12))) {
        return kRefused;
      }
    } else if (std::memcmp(chunk, "BODY", 4) == 0) {
      body_seen = true;
    }
    at += kChunkHeaderSize + size + (size & 1);
  }
  return kToTheMixer;
}

bool starts_with(const uint8_t* header, const char* magic) {
  return std::memcmp(header, magic, std::strlen(magic)) == 0;
}

bool is_riff_wave(const uint8_t* header) {
  return starts_with(header, "RIFF") && std::memcmp(header + 8, "WAVE", 4) == 0;
}

bool is_aiff(const uint8_t* header) {
  return starts_with(header, "FORM") &&
         (std::memcmp(header + 8, "AIFF", 4) == 0 || std::memcmp(header + 8, "AIFC", 4) == 0);
}

SoundFileCheck of_library(bool fits) { return fits ? kToTheMixer : kRefused; }

// A sound effect, by the loader its first four bytes name.
SoundFileCheck check_effect(std::FILE* stream, const uint8_t* header, uint64_t file_size) {
  // SDL takes "RIFFWAVE" and "WAVEWAVE" as a RIFF/WAVE file without a size.
  if ((starts_with(header, "RIFF") || starts_with(header, "WAVE")) &&
      std::memcmp(header + 4, "WAVE", 4) == 0) {
    return check_effect_walk(stream, 8, file_size);
  }
  if (is_riff_wave(header)) return check_wave(stream, header, file_size, SoundUse::kEffect);
  // The AIFF loader takes "FORMFFIA" as a FORM without a size whose type is AIFF.
  if (starts_with(header, "FORMFFIA")) return check_aiff(stream, 8, file_size, SoundUse::kEffect);
  if (is_aiff(header)) return check_aiff(stream, kFormHeaderSize, file_size, SoundUse::kEffect);
  if (starts_with(header, "FORM") && std::memcmp(header + 8, "8SVX", 4) == 0) {
    return check_8svx(stream, file_size);
  }
  if (starts_with(header, "OggS")) return of_library(ogg_vorbis_fits(stream));
  if (starts_with(header, "fLaC")) return of_library(flac_effect_fits(stream));
  if (starts_with(header, "Crea")) return of_library(voice_effect_fits(stream, file_size));
  return kToTheMixer;
}

// The decoder the mixer's detection gives a file by its first 12 bytes.
MusicDecoder decoder_of_content(const uint8_t* header) {
  if (is_riff_wave(header) || starts_with(header, "FORM")) return MusicDecoder::kWave;
  if (starts_with(header, "OggS")) return MusicDecoder::kOggVorbis;
  if (starts_with(header, "fLaC")) return MusicDecoder::kFlac;
  return MusicDecoder::kOwnRate;
}

// Music for the decoder, the first 12 bytes of the file in header (when it has them).
SoundFileCheck check_music(std::FILE* stream, const uint8_t* header, uint64_t file_size,
                           MusicDecoder decoder) {
  const bool whole_header = file_size >= kFormHeaderSize;
  if (decoder == MusicDecoder::kByContent) {
    // Too short for the mixer to tell: it reports the file.
    if (!whole_header) return kToTheMixer;
    decoder = decoder_of_content(header);
  }
  switch (decoder) {
    case MusicDecoder::kWave:
      // The wave loaders read a 12-byte header of a file that begins as theirs.
      if (!whole_header) {
        return file_size >= 4 && (starts_with(header, "RIFF") || starts_with(header, "FORM"))
                   ? kRefused
                   : kToTheMixer;
      }
      if (is_riff_wave(header)) return check_wave(stream, header, file_size, SoundUse::kMusic);
      if (is_aiff(header)) {
        return check_aiff(stream, kFormHeaderSize, file_size, SoundUse::kMusic);
      }
      return kToTheMixer;
    case MusicDecoder::kOggVorbis: return of_library(ogg_vorbis_fits(stream));
    case MusicDecoder::kFlac: return of_library(flac_music_fits(stream));
    default: return kToTheMixer;
  }
}

SoundFileCheck check_file(std::FILE* stream, SoundUse use, MusicDecoder decoder) {
  struct stat info;
  if (fstat(fileno(stream), &info) != 0 || !S_ISREG(info.st_mode)) {
    return SoundFileCheck::kNoRegularFile;
  }
  const uint64_t file_size = static_cast<uint64_t>(info.st_size);
  uint8_t header[kFormHeaderSize] = {};
  const size_t have = static_cast<size_t>(std::min<uint64_t>(file_size, sizeof header));
  if (have > 0 && !read_sound_bytes(stream, 0, header, have)) return SoundFileCheck::kPastItsEnd;
  if (use == SoundUse::kMusic) return check_music(stream, header, file_size, decoder);
  return file_size < kFormHeaderSize ? kRefused : check_effect(stream, header, file_size);
}

}  // namespace

bool read_sound_bytes(std::FILE* stream, uint64_t at, uint8_t* buffer, size_t size) {
  return fseeko(stream, static_cast<off_t>(at), SEEK_SET) == 0 &&
         std::fread(buffer, 1, size, stream) == size;
}

int conversion_steps(int format_steps, uint32_t channel_field, uint32_t rate_field) {
  int steps = format_steps;
  unsigned channels = channel_field & 0xFFu;
  if (channels == 0) return kConversionSteps;
  if (channels == 1 || channels == 6) {
    ++steps;
    channels = 2;
  }
  for (; channels % 2 == 0 && channels / 2 >= 2; channels /= 2) ++steps;
  const int32_t rate = static_cast<int32_t>(rate_field);
  if (channels != 2 || rate / 100 == kMixerFrequency / 100)
    return std::min(steps, kConversionSteps);
  const uint32_t output_rate = kMixerFrequency;
  uint32_t low = rate > kMixerFrequency ? output_rate : rate_field;
  const uint32_t high = rate > kMixerFrequency ? rate_field : output_rate;
  for (; steps < kConversionSteps && static_cast<uint32_t>(low << 1) / 100 <= high / 100;
       low <<= 1) {
    ++steps;
  }
  return std::min(steps, kConversionSteps);
}

bool conversion_overruns(int format_steps, uint32_t channel_field, uint32_t rate_field) {
  return conversion_steps(format_steps, channel_field, rate_field) >= kConversionSteps;
}

SoundFileCheck check_sound_file(std::FILE* stream, SoundUse use) {
  return check_file(stream, use, MusicDecoder::kByContent);
}

SoundFileCheck check_music_file(std::FILE* stream, MusicDecoder decoder) {
  return check_file(stream, SoundUse::kMusic, decoder);
}
