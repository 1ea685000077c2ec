// The sound and music file check: a regular file, then for each type the mixer's loaders take
// the fields they trust, against what those loaders and SDL's conversion survive.
#include "runtime/sound/sound_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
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
// Format steps of the sample formats.
constexpr int kLittle16 = 0;
constexpr int kSigned8OrBig16 = 1;
constexpr int kUnsigned8 = 2;

constexpr SoundFileCheck kToTheMixer = SoundFileCheck::kFits;
constexpr SoundFileCheck kRefused = SoundFileCheck::kBreaksTheMixer;

static_assert(kMixerOutputChannels == 2, "the conversion steps are counted for stereo output");

uint16_t read_u16_be(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

uint32_t read_u32_be(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

bool read_at(std::FILE* stream, uint64_t at, uint8_t* buffer, size_t size) {
  return fseeko(stream, static_cast<off_t>(at), SEEK_SET) == 0 &&
         std::fread(buffer, 1, size, stream) == size;
}

bool overruns(int format_steps, uint32_t channels, uint32_t rate) {
  return conversion_steps(format_steps, channels, rate) >= kConversionSteps;
}

// Whether the "fmt " chunk's first 16 bytes would overrun the conversion of a sound effect.
bool effect_format_overruns(const uint8_t* format) {
  const int steps = read_u16_le(format + 14) == 8 ? kUnsigned8 : kLittle16;
  return overruns(steps, read_u16_le(format + 2), read_u32_le(format + 4));
}

// The walk of SDL's own loader (sound effects) of a RIFF/WAVE file of file_size bytes: from
// byte 12 to the file's end, each chunk right after the last one's bytes (no pad byte), any
// chunk skipped up to the first "fmt ", then up to a "data" chunk.
SoundFileCheck check_effect_walk(std::FILE* stream, uint64_t file_size) {
  bool format_seen = false;
  uint8_t chunk[kChunkHeaderSize];
  for (uint64_t at = kFormHeaderSize;; at += kChunkHeaderSize + read_u32_le(chunk + 4)) {
    // The loader would read a chunk header the file's end cuts, or none at all.
    if (at + kChunkHeaderSize > file_size) return kRefused;
    if (!read_at(stream, at, chunk, sizeof chunk)) return SoundFileCheck::kPastItsEnd;
    if (format_seen && std::memcmp(chunk, "data", 4) == 0) return kToTheMixer;
    if (format_seen || std::memcmp(chunk, "fmt ", 4) != 0) continue;
    format_seen = true;
    uint8_t format[kFormatSize];
    if (read_u32_le(chunk + 4) >= kFormatSize &&
        read_at(stream, at + kChunkHeaderSize, format, sizeof format) &&
        effect_format_overruns(format)) {
      return kRefused;
    }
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
    if (!read_at(stream, at, chunk, sizeof chunk)) return SoundFileCheck::kPastItsEnd;
    size = read_u32_le(chunk + 4);
    if (size == 0 || size >= kSizeTheLoaderRefuses || at + kChunkHeaderSize + size > file_size) {
      return kToTheMixer;
    }
    if (std::memcmp(chunk, "fact", 4) != 0 && std::memcmp(chunk, "LIST", 4) != 0) break;
  }
  if (std::memcmp(chunk, "fmt ", 4) != 0 || size < kFormatSize) return kRefused;
  uint8_t format[kFormatSize];
  if (!read_at(stream, at + kChunkHeaderSize, format, sizeof format)) {
    return SoundFileCheck::kPastItsEnd;
  }
  const uint16_t bits = read_u16_le(format + 14);
  if (read_u16_le(format) != 1 || (bits != 8 && bits != 16)) return kToTheMixer;
  for (at += kChunkHeaderSize + size;; at += kChunkHeaderSize + size) {
    if (at + kChunkHeaderSize > file_size) return kRefused;
    if (!read_at(stream, at, chunk, sizeof chunk)) return SoundFileCheck::kPastItsEnd;
    size = read_u32_le(chunk + 4);
    if (size >= kSizeTheLoaderRefuses) return kToTheMixer;
    if (std::memcmp(chunk, "data", 4) == 0) break;
  }
  const int steps = bits == 8 ? kUnsigned8 : kLittle16;
  return overruns(steps, read_u16_le(format + 2), read_u32_le(format + 4)) ? kRefused : kToTheMixer;
}

SoundFileCheck check_wave(std::FILE* stream, const uint8_t* header, uint64_t file_size,
                          SoundUse use) {
  const uint64_t riff_end = 8 + uint64_t{read_u32_le(header + 4)};
  if (riff_end > file_size) return SoundFileCheck::kPastItsEnd;
  // Every chunk whose header lies within the RIFF size; a header cut by its end is no chunk.
  uint64_t at = kFormHeaderSize;
  while (at + kChunkHeaderSize <= riff_end) {
    uint8_t chunk[kChunkHeaderSize];
    if (!read_at(stream, at, chunk, sizeof chunk)) return SoundFileCheck::kPastItsEnd;
    const uint64_t size = read_u32_le(chunk + 4);
    if (at + kChunkHeaderSize + size > file_size) return SoundFileCheck::kPastItsEnd;
    if (use == SoundUse::kEffect && std::memcmp(chunk, "fmt ", 4) == 0 && size >= kFormatSize) {
      uint8_t format[kFormatSize];
      if (!read_at(stream, at + kChunkHeaderSize, format, sizeof format)) {
        return SoundFileCheck::kPastItsEnd;
      }
      if (effect_format_overruns(format)) return kRefused;
    }
    at += kChunkHeaderSize + size + (size & 1);
  }
  return use == SoundUse::kEffect ? check_effect_walk(stream, file_size)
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
  if (overruns(kSigned8OrBig16, channel_field, low) ||
      overruns(kSigned8OrBig16, channel_field, high)) {
    return true;
  }
  return use == SoundUse::kEffect && channels_after_conversion(channel_field & 0xFFu) != 2;
}

// The AIFF loaders' walk: from byte 12, each chunk after the last one's bytes (and its pad byte
// for the sound-effect loader; the music loader takes none), until both the "COMM" and the
// "SSND" chunk were met.
SoundFileCheck check_aiff(std::FILE* stream, uint64_t file_size, SoundUse use) {
  constexpr uint64_t kCommSize = 18;
  constexpr uint64_t kSoundHeaderSize = 8;
  const bool padded = use == SoundUse::kEffect;
  bool comm_seen = false;
  bool ssnd_seen = false;
  for (uint64_t at = kFormHeaderSize; !comm_seen || !ssnd_seen;) {
    // The loaders would read a chunk header, or the sound data's offset and block size, that
    // the file's end cuts (or that is not there at all).
    if (at + kChunkHeaderSize > file_size) return kRefused;
    uint8_t chunk[kChunkHeaderSize];
    if (!read_at(stream, at, chunk, sizeof chunk)) return SoundFileCheck::kPastItsEnd;
    const uint64_t size = read_u32_be(chunk + 4);
    if (std::memcmp(chunk, "COMM", 4) == 0) {
      comm_seen = true;
      uint8_t comm[kCommSize];
      if (size < kCommSize || !read_at(stream, at + kChunkHeaderSize, comm, sizeof comm) ||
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

// Whether a block walk of a Creative Voice file from `at` meets a format the loader breaks on.
bool voice_blocks_break(std::FILE* stream, uint64_t at, uint64_t file_size) {
  constexpr uint64_t kBlockHeaderSize = 4;
  while (at + kBlockHeaderSize <= file_size) {
    uint8_t block[kBlockHeaderSize + 6];
    const size_t have = static_cast<size_t>(std::min<uint64_t>(sizeof block, file_size - at));
    if (!read_at(stream, at, block, have) || block[0] == 0) return false;
    const uint64_t size = uint64_t{block[1]} | uint64_t{block[2]} << 8 | uint64_t{block[3]} << 16;
    const uint8_t* body = block + kBlockHeaderSize;
    const uint64_t body_have = std::min<uint64_t>(have - kBlockHeaderSize, size);
    if (block[0] == 8 && body_have >= 4) {
      if (body[3] == 0) return true;
      const uint32_t rate = 256000000u / (65536u - read_u16_le(body)) / 2;
      if (overruns(kUnsigned8, 2, rate)) return true;
    }
    if (block[0] == 9 && body_have >= 6) {
      const int steps = body[4] == 8 ? kUnsigned8 : kLittle16;
      if (overruns(steps, body[5], read_u32_le(body))) return true;
    }
    at += kBlockHeaderSize + size;
  }
  return false;
}

SoundFileCheck check_voice(std::FILE* stream, uint64_t file_size) {
  constexpr uint64_t kVoiceHeaderSize = 26;
  uint8_t offset[2];
  if (!read_at(stream, 20, offset, sizeof offset)) return kToTheMixer;
  const uint64_t first = read_u16_le(offset);
  if (voice_blocks_break(stream, kVoiceHeaderSize, file_size) ||
      (first != kVoiceHeaderSize && voice_blocks_break(stream, first, file_size))) {
    return kRefused;
  }
  return kToTheMixer;
}

SoundFileCheck check_ogg(std::FILE* stream) {
  constexpr uint64_t kPageHeaderSize = 27;
  uint8_t segments = 0;
  if (!read_at(stream, kPageHeaderSize - 1, &segments, 1)) return kToTheMixer;
  uint8_t identification[16];
  if (!read_at(stream, kPageHeaderSize + segments, identification, sizeof identification) ||
      identification[0] != 1 || std::memcmp(identification + 1, "vorbis", 6) != 0) {
    return kToTheMixer;
  }
  return overruns(kLittle16, identification[11], read_u32_le(identification + 12)) ? kRefused
                                                                                   : kToTheMixer;
}

SoundFileCheck check_flac(std::FILE* stream) {
  // "fLaC", the block header, then STREAMINFO: the rate in 20 bits from its byte 10, the
  // channels less one in the next 3.
  uint8_t info[4 + 4 + 18];
  if (!read_at(stream, 0, info, sizeof info)) return kToTheMixer;
  const uint8_t* streaminfo = info + 8;
  const uint32_t rate = static_cast<uint32_t>(streaminfo[10]) << 12 |
                        static_cast<uint32_t>(streaminfo[11]) << 4 | streaminfo[12] >> 4;
  const uint32_t channels = ((streaminfo[12] >> 1) & 7u) + 1;
  if (overruns(kLittle16, channels, rate)) return kRefused;
  return flac_decodes_cleanly(stream) ? kToTheMixer : kRefused;
}

bool starts_with(const uint8_t* header, const char* magic) {
  return std::memcmp(header, magic, std::strlen(magic)) == 0;
}

}  // namespace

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

SoundFileCheck check_sound_file(std::FILE* stream, SoundUse use) {
  struct stat info;
  if (fstat(fileno(stream), &info) != 0 || !S_ISREG(info.st_mode)) {
    return SoundFileCheck::kNoRegularFile;
  }
  const uint64_t file_size = static_cast<uint64_t>(info.st_size);
  uint8_t header[kFormHeaderSize];
  if (file_size < kFormHeaderSize) return kToTheMixer;
  if (!read_at(stream, 0, header, sizeof header)) return SoundFileCheck::kPastItsEnd;
  if (starts_with(header, "RIFF") && std::memcmp(header + 8, "WAVE", 4) == 0) {
    return check_wave(stream, header, file_size, use);
  }
  if (starts_with(header, "FORM") &&
      (std::memcmp(header + 8, "AIFF", 4) == 0 || std::memcmp(header + 8, "AIFC", 4) == 0)) {
    return check_aiff(stream, file_size, use);
  }
  if (starts_with(header, "OggS")) return check_ogg(stream);
  if (use == SoundUse::kMusic) return kToTheMixer;
  if (starts_with(header, "fLaC")) return check_flac(stream);
  uint8_t voice[20];
  if (file_size >= sizeof voice && read_at(stream, 0, voice, sizeof voice) &&
      std::memcmp(voice, "Creative Voice File\x1a", sizeof voice) == 0) {
    return check_voice(stream, file_size);
  }
  return kToTheMixer;
}
