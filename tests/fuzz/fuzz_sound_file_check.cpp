// Fuzzes the sound file check over file bytes, for music and for sound effects: it must never
// crash or read out of bounds, and its answer must be the one walks of the bytes in memory give.
// RIFF/WAVE: refused when its RIFF size, or the size of a chunk whose header lies within the RIFF
// size, runs past the end of the file; music then when the mixer loader's walk (no pad bytes, to
// the file's end) runs out of whole chunk headers, finds no "fmt " format of 16 bytes or more
// first, no whole "data" chunk header after it, or a format whose conversion to 44100 Hz stereo
// overruns SDL's table of 10 steps; a sound effect when a format of the padded walk overruns it, or
// SDL's loader's walk (no pad bytes) meets an overrunning format or runs out of whole chunk headers
// before its "data". AIFF, walked until COMM and SSND (effects with pad bytes, music without): a
// chunk header or the SSND offset cut by the end, a COMM chunk cut short, with no channels, a rate
// outside [1, 2^31) or one whose conversion overruns (rounded either way), and for effects channels
// the conversion does not make stereo. Creative Voice (effects): extended mono blocks, and extended
// or typed blocks whose conversion overruns. Ogg: an identification
// header whose conversion overruns. FLAC (effects): a STREAMINFO whose conversion overruns, or a
// stream libFLAC does not decode cleanly from memory, frames held against the STREAMINFO.
//
// Input: one byte choosing the use (even: music, odd: a sound effect), then the file's bytes. The
// seeds are such files of each type.

#include <FLAC/stream_decoder.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/sound/sound_check.h"

namespace {

uint64_t u32_at(const uint8_t* data, uint64_t at) {
  return uint64_t{data[at]} | uint64_t{data[at + 1]} << 8 | uint64_t{data[at + 2]} << 16 |
         uint64_t{data[at + 3]} << 24;
}

uint32_t u16_at(const uint8_t* data, uint64_t at) {
  return uint32_t{data[at]} | uint32_t{data[at + 1]} << 8;
}

// Whether SDL's conversion of these samples to 44100 Hz signed 16-bit stereo queues 10 steps or
// more; format_steps: 2 for unsigned 8-bit samples, 1 for signed 8-bit or big-endian 16-bit ones.
bool conversion_overruns(int format_steps, uint32_t channels, uint32_t rate) {
  int steps = format_steps;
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
    if (size < at + 8) return true;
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
    if (size < at + 8) return true;
    const bool is_data = std::memcmp(data + at, "data", 4) == 0;
    if (u32_at(data, at + 4) >= too_big) return false;
    if (is_data) break;
    at += 8 + u32_at(data, at + 4);
  }
  return conversion_overruns(bits == 8 ? 2 : 0, channels, rate);
}

bool effect_format_overruns(const uint8_t* format) {
  return conversion_overruns(u16_at(format, 14) == 8 ? 2 : 0, u16_at(format, 2),
                             static_cast<uint32_t>(u32_at(format, 4)));
}

// For a sound effect, SDL's own loader: whether its walk (no pad bytes, to the file's end, any
// chunk up to the first "fmt ", then any up to "data") meets a format whose conversion overruns
// or runs out of whole chunk headers first.
bool effect_loader_walk_breaks(const uint8_t* data, uint64_t size) {
  bool format_seen = false;
  for (uint64_t at = 12;; at += 8 + u32_at(data, at + 4)) {
    if (size < at + 8) return true;
    if (format_seen && std::memcmp(data + at, "data", 4) == 0) return false;
    if (format_seen || std::memcmp(data + at, "fmt ", 4) != 0) continue;
    format_seen = true;
    if (u32_at(data, at + 4) >= 16 && size >= at + 24 && effect_format_overruns(data + at + 8)) {
      return true;
    }
  }
}

bool wave_fits(const uint8_t* data, uint64_t size, bool effect) {
  const uint64_t riff_end = 8 + u32_at(data, 4);
  if (riff_end > size) return false;
  for (uint64_t at = 12; at + 8 <= riff_end;) {
    const uint64_t chunk_size = u32_at(data, at + 4);
    const uint64_t chunk_end = at + 8 + chunk_size;
    if (chunk_end > size) return false;
    if (effect && std::memcmp(data + at, "fmt ", 4) == 0 && chunk_size >= 16 &&
        effect_format_overruns(data + at + 8)) {
      return false;
    }
    at = chunk_end + chunk_size % 2;
  }
  return effect ? !effect_loader_walk_breaks(data, size) : !loader_breaks(data, size);
}

uint32_t u32_be_at(const uint8_t* data, uint64_t at) {
  return uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 | uint32_t{data[at + 2]} << 8 |
         uint32_t{data[at + 3]};
}

// The AIFF loaders walk until they have met "COMM" and "SSND", the effect loader with pad
// bytes, the music loader without.
bool aiff_fits(const uint8_t* data, uint64_t size, bool effect) {
  bool comm_seen = false;
  bool ssnd_seen = false;
  for (uint64_t at = 12; !comm_seen || !ssnd_seen;) {
    if (at + 8 > size) return false;
    const uint64_t chunk_size = u32_be_at(data, at + 4);
    if (std::memcmp(data + at, "SSND", 4) == 0) {
      ssnd_seen = true;
      if (at + 16 > size) return false;
    }
    if (std::memcmp(data + at, "COMM", 4) == 0) {
      comm_seen = true;
      if (chunk_size < 18 || at + 8 + 18 > size) return false;
      const uint8_t* comm = data + at + 8;
      const int channels = static_cast<int16_t>(static_cast<uint16_t>(comm[0] << 8 | comm[1]));
      if (channels <= 0) return false;
      // The rate: sign, 15-bit exponent, 64-bit mantissa with its leading one.
      const uint8_t* e = comm + 8;
      if ((e[0] & 0x80) != 0) return false;
      const int exponent = ((e[0] & 0x7F) << 8 | e[1]) - 16383;
      uint64_t mantissa = 0;
      for (int i = 2; i < 10; ++i) mantissa = mantissa << 8 | e[i];
      if ((mantissa >> 63) == 0) return false;
      const long double rate = std::ldexp(static_cast<long double>(mantissa), exponent - 63);
      if (rate < 1.0L || rate >= 2147483648.0L) return false;
      const uint32_t low = static_cast<uint32_t>(std::floor(rate));
      const uint32_t high = static_cast<uint32_t>(std::ceil(rate));
      const uint32_t c = static_cast<uint32_t>(channels);
      if (conversion_overruns(1, c, low) || conversion_overruns(1, c, high)) return false;
      if (effect) {
        uint32_t left = c % 256;
        if (left == 1 || left == 6) left = 2;
        while (left % 2 == 0 && left >= 4) left /= 2;
        if (left != 2) return false;
      }
    }
    at += 8 + chunk_size + (effect ? chunk_size % 2 : 0);
  }
  return true;
}

bool voice_blocks_fit(const uint8_t* data, uint64_t size, uint64_t at) {
  while (at + 4 <= size && data[at] != 0) {
    const uint64_t block_size =
        uint64_t{data[at + 1]} | uint64_t{data[at + 2]} << 8 | uint64_t{data[at + 3]} << 16;
    const uint64_t have = std::min(block_size, size - at - 4);
    const uint8_t* body = data + at + 4;
    if (data[at] == 8 && have >= 4) {
      if (body[3] == 0) return false;
      const uint32_t rate = 256000000u / (65536u - u16_at(body, 0)) / 2u;
      if (conversion_overruns(2, 2, rate)) return false;
    }
    if (data[at] == 9 && have >= 6 &&
        conversion_overruns(body[4] == 8 ? 2 : 0, body[5],
                            static_cast<uint32_t>(u32_at(body, 0)))) {
      return false;
    }
    at += 4 + block_size;
  }
  return true;
}

// libFLAC over the bytes in memory.
struct FlacModel {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool info_seen = false;
  bool clean = true;
  FLAC__StreamMetadata_StreamInfo info{};
  uint64_t samples = 0;
};

bool flac_fits(const uint8_t* data, uint64_t size) {
  if (size < 26) return true;
  const uint8_t* info = data + 8;
  const uint32_t rate = uint32_t{info[10]} << 12 | uint32_t{info[11]} << 4 | info[12] >> 4;
  if (conversion_overruns(0, ((info[12] >> 1) & 7u) + 1, rate)) return false;
  FlacModel model{data, static_cast<size_t>(size)};
  FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
  if (decoder == nullptr) std::abort();
  auto read = [](const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* m) {
    auto* f = static_cast<FlacModel*>(m);
    const size_t n = std::min(*bytes, f->size - f->at);
    std::memcpy(buffer, f->data + f->at, n);
    f->at += n;
    *bytes = n;
    return n > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE
                 : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
  };
  auto write = [](const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const[],
                  void* m) {
    auto* f = static_cast<FlacModel*>(m);
    f->samples += frame->header.blocksize;
    const bool keeps = f->info_seen && frame->header.channels == f->info.channels &&
                       frame->header.bits_per_sample == f->info.bits_per_sample &&
                       frame->header.sample_rate == f->info.sample_rate &&
                       frame->header.blocksize <= f->info.max_blocksize &&
                       (f->info.total_samples == 0 || f->samples <= f->info.total_samples);
    if (keeps) return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    f->clean = false;
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  };
  auto metadata = [](const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* m) {
    auto* f = static_cast<FlacModel*>(m);
    if (block->type != FLAC__METADATA_TYPE_STREAMINFO) return;
    if (f->info_seen) f->clean = false;
    f->info_seen = true;
    f->info = block->data.stream_info;
  };
  auto error = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* m) {
    static_cast<FlacModel*>(m)->clean = false;
  };
  bool clean = FLAC__stream_decoder_init_stream(decoder, read, nullptr, nullptr, nullptr, nullptr,
                                                write, metadata, error,
                                                &model) == FLAC__STREAM_DECODER_INIT_STATUS_OK &&
               FLAC__stream_decoder_process_until_end_of_stream(decoder) &&
               FLAC__stream_decoder_get_state(decoder) == FLAC__STREAM_DECODER_END_OF_STREAM;
  FLAC__stream_decoder_delete(decoder);
  return clean && model.clean && model.info_seen;
}

// True when the bytes may go to the mixer for the use.
bool reference_fits(const uint8_t* data, uint64_t size, bool effect) {
  if (size < 12) return true;
  if (std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0) {
    return wave_fits(data, size, effect);
  }
  if (std::memcmp(data, "FORM", 4) == 0 &&
      (std::memcmp(data + 8, "AIFF", 4) == 0 || std::memcmp(data + 8, "AIFC", 4) == 0)) {
    return aiff_fits(data, size, effect);
  }
  if (std::memcmp(data, "OggS", 4) == 0) {
    const uint64_t packet = 27 + (size > 26 ? data[26] : 0);
    if (size < 27 || size < packet + 16 || data[packet] != 1 ||
        std::memcmp(data + packet + 1, "vorbis", 6) != 0) {
      return true;
    }
    return !conversion_overruns(0, data[packet + 11],
                                static_cast<uint32_t>(u32_at(data, packet + 12)));
  }
  if (!effect) return true;
  if (std::memcmp(data, "fLaC", 4) == 0) return flac_fits(data, size);
  if (size >= 22 && std::memcmp(data, "Creative Voice File\x1a", 20) == 0) {
    const uint64_t first = u16_at(data, 20);
    return voice_blocks_fit(data, size, 26) && voice_blocks_fit(data, size, first);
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t input_size) {
  if (input_size == 0) return 0;
  const bool effect = (input[0] & 1) != 0;
  const uint8_t* data = input + 1;
  const size_t size = input_size - 1;
  if (ftruncate(input_fd, 0) != 0 ||
      (size > 0 && pwrite(input_fd, data, size, 0) != static_cast<ssize_t>(size))) {
    std::abort();
  }
  FILE* stream = fdopen(dup(input_fd), "rb");
  if (stream == nullptr) std::abort();
  const SoundFileCheck check =
      check_sound_file(stream, effect ? SoundUse::kEffect : SoundUse::kMusic);
  std::fclose(stream);
  if (check == SoundFileCheck::kNoRegularFile) std::abort();
  if ((check == SoundFileCheck::kFits) != reference_fits(data, size, effect)) std::abort();
  return 0;
}
