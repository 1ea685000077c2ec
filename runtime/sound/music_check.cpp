// The music file check: a regular file, a RIFF/WAVE file's chunks within it, and the walk the
// mixer's loader makes of them.
#include "runtime/sound/music_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "runtime/core/byte_order.h"
#include "runtime/sound/sound_device.h"

namespace {

constexpr uint64_t kRiffHeaderSize = 12;
constexpr uint64_t kChunkHeaderSize = 8;
constexpr uint64_t kFormatSize = 16;
// The loader takes chunk sizes as int: from this size on it reports an error.
constexpr uint32_t kSizeTheLoaderRefuses = 0x80000000u;
// The steps SDL's conversion table holds.
constexpr int kConversionSteps = 10;

static_assert(kMixerOutputChannels == 2, "the conversion steps are counted for stereo output");

bool read_at(std::FILE* stream, uint64_t at, uint8_t* buffer, size_t size) {
  return fseeko(stream, static_cast<off_t>(at), SEEK_SET) == 0 &&
         std::fread(buffer, 1, size, stream) == size;
}

// The steps SDL takes to convert PCM of these fields to the mixer's output, counted up to
// kConversionSteps.
int conversion_steps(uint16_t bits, uint16_t channel_field, uint32_t rate_field) {
  int steps = bits == 8 ? 2 : 0;  // unsigned to signed, 8 to 16 bits
  unsigned channels = channel_field & 0xFFu;
  if (channels == 0) return kConversionSteps;  // doubling no channels never reaches stereo
  if (channels == 1 || channels == 6) {
    ++steps;
    channels = 2;
  }
  for (; channels % 2 == 0 && channels / 2 >= 2; channels /= 2) ++steps;
  const int32_t rate = static_cast<int32_t>(rate_field);
  if (channels != 2 || rate / 100 == kMixerFrequency / 100) return steps;
  const uint32_t output_rate = kMixerFrequency;
  uint32_t low = rate > kMixerFrequency ? output_rate : rate_field;
  const uint32_t high = rate > kMixerFrequency ? rate_field : output_rate;
  for (; steps < kConversionSteps && static_cast<uint32_t>(low << 1) / 100 <= high / 100;
       low <<= 1) {
    ++steps;
  }
  return steps;
}

// The loader's walk of a RIFF/WAVE file of file_size bytes whose sizes all fit.
MusicFileCheck check_loader_walk(std::FILE* stream, uint64_t file_size) {
  constexpr MusicFileCheck kToTheMixer = MusicFileCheck::kFits;
  constexpr MusicFileCheck kRefused = MusicFileCheck::kBreaksTheMixer;
  uint64_t at = kRiffHeaderSize;
  uint8_t chunk[kChunkHeaderSize];
  uint32_t size = 0;
  for (;; at += kChunkHeaderSize + size) {
    if (at + kChunkHeaderSize > file_size) return kToTheMixer;
    if (!read_at(stream, at, chunk, sizeof chunk)) return MusicFileCheck::kPastItsEnd;
    size = read_u32_le(chunk + 4);
    if (size == 0 || size >= kSizeTheLoaderRefuses || at + kChunkHeaderSize + size > file_size) {
      return kToTheMixer;
    }
    if (std::memcmp(chunk, "fact", 4) != 0 && std::memcmp(chunk, "LIST", 4) != 0) break;
  }
  if (std::memcmp(chunk, "fmt ", 4) != 0 || size < kFormatSize) return kRefused;
  uint8_t format[kFormatSize];
  if (!read_at(stream, at + kChunkHeaderSize, format, sizeof format)) {
    return MusicFileCheck::kPastItsEnd;
  }
  const uint16_t bits = read_u16_le(format + 14);
  if (read_u16_le(format) != 1 || (bits != 8 && bits != 16)) return kToTheMixer;
  for (at += kChunkHeaderSize + size;; at += kChunkHeaderSize + size) {
    if (at + 4 > file_size) return kRefused;
    const size_t header = static_cast<size_t>(std::min<uint64_t>(kChunkHeaderSize, file_size - at));
    if (!read_at(stream, at, chunk, header)) return MusicFileCheck::kPastItsEnd;
    const bool data = std::memcmp(chunk, "data", 4) == 0;
    if (header < kChunkHeaderSize) {
      if (data) break;
      return kRefused;
    }
    size = read_u32_le(chunk + 4);
    if (size >= kSizeTheLoaderRefuses) return kToTheMixer;
    if (data) break;
  }
  const int steps = conversion_steps(bits, read_u16_le(format + 2), read_u32_le(format + 4));
  return steps >= kConversionSteps ? kRefused : kToTheMixer;
}

}  // namespace

MusicFileCheck check_music_file(std::FILE* stream) {
  struct stat info;
  if (fstat(fileno(stream), &info) != 0 || !S_ISREG(info.st_mode)) {
    return MusicFileCheck::kNoRegularFile;
  }
  const uint64_t file_size = static_cast<uint64_t>(info.st_size);
  uint8_t header[kRiffHeaderSize];
  if (file_size < kRiffHeaderSize) return MusicFileCheck::kFits;
  if (!read_at(stream, 0, header, sizeof header)) return MusicFileCheck::kPastItsEnd;
  if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) {
    return MusicFileCheck::kFits;
  }
  const uint64_t riff_end = 8 + uint64_t{read_u32_le(header + 4)};
  if (riff_end > file_size) return MusicFileCheck::kPastItsEnd;
  // Every chunk whose header lies within the RIFF size; a header cut by its end is no chunk.
  uint64_t at = kRiffHeaderSize;
  while (at + kChunkHeaderSize <= riff_end) {
    uint8_t chunk[kChunkHeaderSize];
    if (!read_at(stream, at, chunk, sizeof chunk)) return MusicFileCheck::kPastItsEnd;
    const uint64_t size = read_u32_le(chunk + 4);
    if (at + kChunkHeaderSize + size > file_size) return MusicFileCheck::kPastItsEnd;
    at += kChunkHeaderSize + size + (size & 1);
  }
  return check_loader_walk(stream, file_size);
}
