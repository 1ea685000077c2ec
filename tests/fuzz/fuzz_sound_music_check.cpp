// Fuzzes the music file check over file bytes: it must never crash or read out of bounds, and
// its answer must be the one a walk of the bytes in memory gives: a RIFF/WAVE file is refused
// exactly when its RIFF size, or the size of a chunk whose header lies within the RIFF size,
// runs past the end of the file.
//
// Input: the file's bytes. Inputs that begin "RIFF" then four bytes then "WAVE" are the ones
// judged; the seeds are such files.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/sound/music_check.h"

namespace {

uint64_t u32_at(const uint8_t* data, uint64_t at) {
  return uint64_t{data[at]} | uint64_t{data[at + 1]} << 8 | uint64_t{data[at + 2]} << 16 |
         uint64_t{data[at + 3]} << 24;
}

// True when the bytes may go to the mixer.
bool reference_fits(const uint8_t* data, uint64_t size) {
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    return true;
  }
  const uint64_t riff_end = 8 + u32_at(data, 4);
  if (riff_end > size) return false;
  for (uint64_t at = 12; at + 8 <= riff_end;) {
    const uint64_t chunk_size = u32_at(data, at + 4);
    const uint64_t chunk_end = at + 8 + chunk_size;
    if (chunk_end > size) return false;
    at = chunk_end + chunk_size % 2;
  }
  return true;
}

// The input file: a regular file in memory, rewritten for every input.
int input_fd = -1;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  input_fd = memfd_create("zt_fuzz_music", MFD_CLOEXEC);
  if (input_fd < 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (ftruncate(input_fd, 0) != 0 ||
      (size > 0 && pwrite(input_fd, data, size, 0) != static_cast<ssize_t>(size))) {
    std::abort();
  }
  FILE* stream = fdopen(dup(input_fd), "rb");
  if (stream == nullptr) std::abort();
  const MusicFileCheck check = check_music_file(stream);
  std::fclose(stream);
  if (check == MusicFileCheck::kNoRegularFile) std::abort();
  if ((check == MusicFileCheck::kFits) != reference_fits(data, size)) std::abort();
  return 0;
}
