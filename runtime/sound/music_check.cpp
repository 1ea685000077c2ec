// The music file check: a regular file, and a RIFF/WAVE file's chunks within it.
#include "runtime/sound/music_check.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>

#include "runtime/core/byte_order.h"

namespace {

constexpr uint64_t kRiffHeaderSize = 12;
constexpr uint64_t kChunkHeaderSize = 8;

bool read_at(std::FILE* stream, uint64_t at, uint8_t* buffer, size_t size) {
  return fseeko(stream, static_cast<off_t>(at), SEEK_SET) == 0 &&
         std::fread(buffer, 1, size, stream) == size;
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
  return MusicFileCheck::kFits;
}
