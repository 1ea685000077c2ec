// The Ogg Vorbis part of the sound check: libvorbisfile, which the mixer's loaders read Ogg files
// with, opens the file from the stream the check was given and lists its logical streams; each
// one's channels and rate are held against the conversion.
#include <sys/types.h>
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstdio>

#include "runtime/sound/sound_check.h"

namespace {

size_t read_bytes(void* buffer, size_t size, size_t count, void* stream) {
  return std::fread(buffer, size, count, static_cast<std::FILE*>(stream));
}

int seek_to(void* stream, ogg_int64_t offset, int whence) {
  return fseeko(static_cast<std::FILE*>(stream), static_cast<off_t>(offset), whence);
}

long tell(void* stream) { return static_cast<long>(ftello(static_cast<std::FILE*>(stream))); }

}  // namespace

bool ogg_vorbis_fits(std::FILE* stream) {
  if (std::fseek(stream, 0, SEEK_SET) != 0) return false;
  // No close function: the stream stays the caller's.
  const ov_callbacks callbacks = {read_bytes, seek_to, nullptr, tell};
  OggVorbis_File file;
  // A file libvorbisfile does not open fails the mixer's loaders the same way.
  if (ov_open_callbacks(stream, &file, nullptr, 0, callbacks) != 0) return true;
  bool fits = true;
  for (long link = 0; link < ov_streams(&file); ++link) {
    const vorbis_info* info = ov_info(&file, static_cast<int>(link));
    // The mixer takes the rate as an int and the channels as their low byte.
    if (info == nullptr ||
        conversion_overruns(kLittle16Steps, static_cast<uint32_t>(info->channels),
                            static_cast<uint32_t>(info->rate))) {
      fits = false;
    }
  }
  ov_clear(&file);
  return fits;
}
