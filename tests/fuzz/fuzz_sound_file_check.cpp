// Fuzzes the music file check over file bytes: it must never crash or read out of bounds, and
// its answer must be the one walks of the bytes in memory give: a RIFF/WAVE file is refused
// when its RIFF size, or the size of a chunk whose header lies within the RIFF size, runs past
// the end of the file; else when the mixer loader's walk (no pad bytes, to the file's end)
// finds no "fmt " format of 16 bytes or more first, no "data" id after it, or a format whose
// conversion to 44100 Hz stereo overruns SDL's table of 10 steps.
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

uint32_t u16_at(const uint8_t* data, uint64_t at) {
  return uint32_t{data[at]} | uint32_t{data[at + 1]} << 8;
}

// Whether SDL's conversion of this PCM to 44100 Hz signed 16-bit stereo queues 10 steps or more.
bool conversion_overruns(uint32_t bits, uint32_t channels, uint32_t rate) {
  int steps = bits == 8 ? 2 : 0;
  int c = static_cast<int>(channels % 256);
  if (c == 0) return true;
  if (c == 1 || c == 6) {
    steps += 1;
    c = 2;
  }
  while (c % 2 == 0 && c >= 4) {
    steps += 1;
    c /= 2;
  }
  const int64_t signed_rate =
      rate < 0x80000000u ? int64_t{rate} : int64_t{rate} - (int64_t{1} << 32);
  const int64_t quotient = signed_rate >= 0 ? signed_rate / 100 : -(-signed_rate / 100);
  if (c != 2 || quotient == 441) return false;
  uint64_t low = signed_rate < 44100 ? rate : 44100;
  const uint64_t high = signed_rate < 44100 ? 44100 : rate;
  for (int doublings = 0; doublings < 64 && (low * 2 % (uint64_t{1} << 32)) / 100 <= high / 100;
       ++doublings) {
    steps += 1;
    low = low * 2 % (uint64_t{1} << 32);
  }
  return steps >= 10;
}

// True when the mixer's loader, walking chunk after chunk with no pad bytes up to the end of
// the file, would crash or hang on the bytes.
bool loader_breaks(const uint8_t* data, uint64_t size) {
  const uint64_t too_big = 0x80000000u;
  uint64_t at = 12;
  uint64_t chunk_size = 0;
  while (true) {
    if (size < at + 8) return false;
    chunk_size = u32_at(data, at + 4);
    if (chunk_size == 0 || chunk_size >= too_big || size < at + 8 + chunk_size) return false;
    if (std::memcmp(data + at, "fact", 4) != 0 && std::memcmp(data + at, "LIST", 4) != 0) break;
    at += 8 + chunk_size;
  }
  if (std::memcmp(data + at, "fmt ", 4) != 0 || chunk_size < 16) return true;
  const uint32_t bits = u16_at(data, at + 22);
  if (u16_at(data, at + 8) != 1 || (bits != 8 && bits != 16)) return false;
  const uint32_t channels = u16_at(data, at + 10);
  const uint32_t rate = static_cast<uint32_t>(u32_at(data, at + 12));
  at += 8 + chunk_size;
  while (true) {
    if (size < at + 4) return true;
    const bool is_data = std::memcmp(data + at, "data", 4) == 0;
    if (size < at + 8) {
      if (is_data) break;
      return true;
    }
    if (u32_at(data, at + 4) >= too_big) return false;
    if (is_data) break;
    at += 8 + u32_at(data, at + 4);
  }
  return conversion_overruns(bits, channels, rate);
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
  return !loader_breaks(data, size);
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
