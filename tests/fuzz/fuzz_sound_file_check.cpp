// Fuzzes the sound file check over file bytes, for music of each decoder and for sound effects:
// it must never crash or read out of bounds, and its answer must be the one walks of the bytes in
// memory give (and libFLAC and libvorbisfile reading the bytes from memory).
// RIFF/WAVE: refused when its RIFF size, or the size of a chunk whose header lies within the RIFF
// size, runs past the end of the file; music then when the mixer loader's walk (no pad bytes, to
// the file's end) runs out of whole chunk headers, finds no "fmt " format of 16 bytes or more
// first, no whole "data" chunk header after it, or a format whose conversion to 44100 Hz stereo
// overruns SDL's table of 10 steps; a sound effect when a format of the padded walk overruns it, or
// SDL's loader's walk (no pad bytes; from byte 8 for "RIFFWAVE" and "WAVEWAVE") meets a whole
// format shorter than 16 bytes, of ADPCM with a block align of 0 or whose conversion overruns, or
// runs out of whole chunk headers before its "data". AIFF, walked until COMM and SSND (effects
// with pad bytes, from byte 8 for "FORMFFIA"; music without): a chunk header or the SSND offset
// cut by the end, a COMM chunk cut short, with no channels, a rate outside [1, 2^31) or one whose
// conversion overruns (rounded either way), and for effects channels the conversion does not make
// stereo. 8SVX (effects), walked with pad bytes until VHDR and BODY: a chunk header or the VHDR's
// 14 bytes cut by the end, a rate whose conversion overruns. Creative Voice (effects): the
// loader's reading of its blocks, refused where it divides by zero, takes a sample size or
// channel count it never read, or where the conversion of the sound overruns. Ogg: a logical
// stream libvorbisfile finds whose conversion overruns. FLAC: a STREAMINFO libFLAC reports whose
// conversion overruns; for effects also a stream libFLAC does not decode cleanly, frames held
// against the STREAMINFO. Sound effects under 12 bytes are refused; music goes to the decoder the
// input names, or that its first bytes name.
//
// Input: one byte choosing the use (odd: a sound effect; even: music, of the decoder byte / 2 % 5
// names: by its content, wave, Ogg Vorbis, FLAC, one of the mixer's own rate), then the file's
// bytes. The seeds are such files of each type.

#include <FLAC/stream_decoder.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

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

// For a sound effect, SDL's own loader: whether its walk (no pad bytes, from `at` to the file's
// end, any chunk up to the first "fmt ", then any up to "data") meets a whole format that is
// shorter than 16 bytes, ADPCM of block align 0 or whose conversion overruns, or runs out of whole
// chunk headers first.
bool effect_loader_walk_breaks(const uint8_t* data, uint64_t size, uint64_t at) {
  bool format_seen = false;
  for (;; at += 8 + u32_at(data, at + 4)) {
    if (size < at + 8) return true;
    if (format_seen && std::memcmp(data + at, "data", 4) == 0) return false;
    if (format_seen || std::memcmp(data + at, "fmt ", 4) != 0) continue;
    format_seen = true;
    const uint64_t format_size = u32_at(data, at + 4);
    if (size < at + 8 + format_size) return false;
    if (format_size < 16) return true;
    const uint32_t encoding = u16_at(data, at + 8);
    if ((encoding == 2 || encoding == 0x11) && u16_at(data, at + 20) == 0) return true;
    if (effect_format_overruns(data + at + 8)) return true;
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
  return effect ? !effect_loader_walk_breaks(data, size, 12) : !loader_breaks(data, size);
}

uint32_t u32_be_at(const uint8_t* data, uint64_t at) {
  return uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 | uint32_t{data[at + 2]} << 8 |
         uint32_t{data[at + 3]};
}

// The AIFF loaders walk until they have met "COMM" and "SSND", the effect loader with pad
// bytes, the music loader without.
bool aiff_fits(const uint8_t* data, uint64_t size, bool effect, uint64_t from) {
  bool comm_seen = false;
  bool ssnd_seen = false;
  for (uint64_t at = from; !comm_seen || !ssnd_seen;) {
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

// 8SVX: walked with pad bytes until a VHDR and a BODY were met, stopping at a chunk of size 0.
bool svx_fits(const uint8_t* data, uint64_t size) {
  bool header_seen = false;
  bool body_seen = false;
  for (uint64_t at = 12; !header_seen || !body_seen;) {
    if (at + 8 > size) return false;
    const uint64_t chunk_size = u32_be_at(data, at + 4);
    if (chunk_size == 0) return true;
    if (std::memcmp(data + at, "VHDR", 4) == 0) {
      header_seen = true;
      if (at + 8 + 14 > size) return false;
      const uint32_t rate = uint32_t{data[at + 20]} << 8 | data[at + 21];
      if (conversion_overruns(1, 1, rate)) return false;
    }
    if (std::memcmp(data + at, "BODY", 4) == 0) body_seen = true;
    at += 8 + chunk_size + chunk_size % 2;
  }
  return true;
}

// The Creative Voice loader over the bytes: a cursor, the fields it keeps, and the verdict.
class VoiceModel {
 public:
  VoiceModel(const uint8_t* data, uint64_t size) : data_(data), size_(size) {}

  bool Fits() {
    if (size_ < 22 || std::memcmp(data_, "Creative Voice File\x1a", 20) != 0) return true;
    at_ = u16_at(data_, 20);
    int got = Next();
    if (got != kOk) return got == kFail;
    if (rate_ == kNoRate) return true;
    if (size_code_ == 0 || (spec_channels_ == 0 && channels_ < 0)) return false;
    if (spec_channels_ == 0) spec_channels_ = static_cast<uint32_t>(channels_);
    const int format = size_code_ == 2 ? 0 : 2;
    for (;;) {
      if (rest_ == 0) {
        got = Next();
        if (got == kBreak) return false;
        if (got == kFail) break;
      }
      if (rest_ == 0) break;
      uint64_t taken = rest_;
      if (!silent_) {
        taken = std::min<uint64_t>(rest_, size_ - at_);
        at_ += taken;
        rest_ -= static_cast<uint32_t>(taken);
        if (size_code_ == 2) taken /= 2;
      } else {
        rest_ = 0;
      }
      if (taken == 0) break;
      got = Next();
      if (got == kBreak) return false;
      if (got == kFail) return true;
    }
    return !conversion_overruns(format, spec_channels_, spec_rate_);
  }

 private:
  static constexpr int kOk = 0, kFail = 1, kBreak = 2;
  static constexpr uint64_t kNoRate = 0xFFFFFFFFu;

  // The byte at the cursor, or -1 at the file's end.
  int Byte() { return at_ < size_ ? data_[at_++] : -1; }
  // The little-endian number of n bytes at the cursor, or -1 when the file ends in it.
  int64_t Number(int n) {
    int64_t value = 0;
    for (int i = 0; i < n; ++i) {
      const int b = Byte();
      if (b < 0) return -1;
      value |= int64_t{b} << (8 * i);
    }
    return value;
  }

  int Next() {
    silent_ = false;
    while (rest_ == 0) {
      const int type = Byte();
      if (type <= 0) return kOk;
      const int64_t length = Number(3);
      if (length < 0) return kOk;
      const uint32_t sblen = static_cast<uint32_t>(length);
      if (type == 1) {
        const int code = Byte();
        if (code < 0) return kFail;
        if (!extended_) {
          if (code == 0 || (rate_ != kNoRate && uint64_t(code) != rate_)) return kFail;
          rate_ = static_cast<uint64_t>(code);
          spec_rate_ = static_cast<uint16_t>(static_cast<uint32_t>(1000000.0 / (256 - code)));
          channels_ = 1;
        }
        if (Byte() != 0) return kFail;
        extended_ = false;
        rest_ = sblen - 2;
        size_code_ = 1;
        return kOk;
      }
      if (type == 2) {
        rest_ = sblen;
        return kOk;
      }
      if (type == 3) {
        const int64_t period = Number(2);
        const int code = Byte();
        if (period < 0 || code <= 0) return kFail;
        uint32_t taken = static_cast<uint32_t>(period);
        if (rate_ != kNoRate && uint64_t(code) != rate_) {
          const uint32_t divisor = static_cast<uint32_t>(256 - rate_);
          if (divisor == 0) return kBreak;
          taken = static_cast<uint16_t>(static_cast<uint32_t>(period * (256 - code)) / divisor);
        } else {
          rate_ = static_cast<uint64_t>(code);
        }
        rest_ = taken;
        silent_ = true;
        return kOk;
      }
      if (type == 8) {
        extended_ = true;
        const int64_t constant = Number(2);
        if (constant <= 0 || (rate_ != kNoRate && uint64_t(constant) != rate_)) return kFail;
        rate_ = static_cast<uint64_t>(constant);
        if (Byte() != 0) return kFail;
        const int mode = Byte();
        if (mode < 0) return kFail;
        if (mode != 0) spec_channels_ = 2;
        if (spec_channels_ == 0) return kBreak;
        spec_rate_ = static_cast<uint32_t>(256000000 / (65536 - constant) / spec_channels_);
        continue;
      }
      if (type == 9) {
        const int64_t rate = Number(4);
        if (rate <= 0 || (rate_ != kNoRate && uint64_t(rate) != rate_)) return kFail;
        rate_ = static_cast<uint64_t>(rate);
        spec_rate_ = static_cast<uint32_t>(rate);
        const int bits = Byte();
        if (bits != 8 && bits != 16) return kFail;
        size_code_ = bits / 8;
        const int channels = Byte();
        if (channels < 0) return kFail;
        channels_ = channels;
        if (Number(4) < 0 || Number(2) < 0) return kFail;
        rest_ = sblen - 12;
        return kOk;
      }
      if (type == 4 && Number(2) < 0) return kFail;
      if (at_ + sblen > size_) return kFail;
      at_ += sblen;
    }
    return kOk;
  }

  const uint8_t* data_;
  uint64_t size_;
  uint64_t at_ = 0;
  uint32_t rest_ = 0;
  uint64_t rate_ = kNoRate;
  bool extended_ = false;
  bool silent_ = false;
  int size_code_ = 0;
  int channels_ = -1;
  uint32_t spec_channels_ = 0;
  uint32_t spec_rate_ = 0;
};

// libFLAC over the bytes in memory.
struct FlacModel {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool info_seen = false;
  bool clean = true;
  bool info_overruns = false;
  FLAC__StreamMetadata_StreamInfo info{};
  uint64_t samples = 0;
};

// Reads the FLAC bytes with libFLAC, whole or only up to the end of the metadata; whether the
// read ended where it was to end. The model holds what the decoder found.
bool read_flac(FlacModel* model, bool whole) {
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
    if (conversion_overruns(0, block->data.stream_info.channels,
                            block->data.stream_info.sample_rate)) {
      f->info_overruns = true;
    }
    if (f->info_seen) f->clean = false;
    f->info_seen = true;
    f->info = block->data.stream_info;
  };
  auto error = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* m) {
    static_cast<FlacModel*>(m)->clean = false;
  };
  bool ended = FLAC__stream_decoder_init_stream(decoder, read, nullptr, nullptr, nullptr, nullptr,
                                                write, metadata, error,
                                                model) == FLAC__STREAM_DECODER_INIT_STATUS_OK;
  if (ended && whole) {
    ended = FLAC__stream_decoder_process_until_end_of_stream(decoder) &&
            FLAC__stream_decoder_get_state(decoder) == FLAC__STREAM_DECODER_END_OF_STREAM;
  } else if (ended) {
    ended = FLAC__stream_decoder_process_until_end_of_metadata(decoder);
  }
  FLAC__stream_decoder_delete(decoder);
  return ended;
}

bool flac_fits(const uint8_t* data, uint64_t size, bool effect) {
  FlacModel model{data, static_cast<size_t>(size)};
  const bool ended = read_flac(&model, effect);
  if (!effect) return !model.info_overruns;
  return ended && model.clean && model.info_seen && !model.info_overruns;
}

// libvorbisfile over the bytes in memory.
struct OggModel {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

bool ogg_fits(const uint8_t* data, uint64_t size) {
  OggModel model{data, static_cast<size_t>(size)};
  ov_callbacks callbacks;
  callbacks.read_func = [](void* buffer, size_t item, size_t count, void* m) -> size_t {
    auto* o = static_cast<OggModel*>(m);
    if (item == 0) return 0;
    const size_t n = std::min(count, (o->size - o->at) / item);
    std::memcpy(buffer, o->data + o->at, n * item);
    o->at += n * item;
    return n;
  };
  callbacks.seek_func = [](void* m, ogg_int64_t offset, int whence) -> int {
    auto* o = static_cast<OggModel*>(m);
    const int64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? int64_t(o->at)
                                              : int64_t(o->size);
    const int64_t to = base + offset;
    if (to < 0) return -1;
    // A stream may stand beyond its end; reads there find nothing.
    o->at = std::min<size_t>(static_cast<size_t>(to), o->size);
    return 0;
  };
  callbacks.close_func = nullptr;
  callbacks.tell_func = [](void* m) -> long {
    return static_cast<long>(static_cast<OggModel*>(m)->at);
  };
  OggVorbis_File file;
  if (ov_open_callbacks(&model, &file, nullptr, 0, callbacks) != 0) return true;
  bool fits = true;
  for (long link = 0; link < ov_streams(&file); ++link) {
    const vorbis_info* info = ov_info(&file, static_cast<int>(link));
    if (info == nullptr || conversion_overruns(0, static_cast<uint32_t>(info->channels),
                                               static_cast<uint32_t>(info->rate))) {
      fits = false;
    }
  }
  ov_clear(&file);
  return fits;
}

bool starts(const uint8_t* data, const char* magic) {
  return std::memcmp(data, magic, std::strlen(magic)) == 0;
}

// The decoders a music input may name.
enum Decoder { kContent, kWave, kOgg, kFlac, kOwnRate };

// True when the bytes may go to the mixer as a sound effect.
bool effect_fits(const uint8_t* data, uint64_t size) {
  if (size < 12) return false;
  if ((starts(data, "RIFF") || starts(data, "WAVE")) && starts(data + 4, "WAVE")) {
    return !effect_loader_walk_breaks(data, size, 8);
  }
  if (starts(data, "RIFF") && starts(data + 8, "WAVE")) return wave_fits(data, size, true);
  if (starts(data, "FORMFFIA")) return aiff_fits(data, size, true, 8);
  if (starts(data, "FORM") && (starts(data + 8, "AIFF") || starts(data + 8, "AIFC"))) {
    return aiff_fits(data, size, true, 12);
  }
  if (starts(data, "FORM") && starts(data + 8, "8SVX")) return svx_fits(data, size);
  if (starts(data, "OggS")) return ogg_fits(data, size);
  if (starts(data, "fLaC")) return flac_fits(data, size, true);
  if (starts(data, "Crea")) return VoiceModel(data, size).Fits();
  return true;
}

// True when the bytes may go to the mixer as music of the decoder.
bool music_fits(const uint8_t* data, uint64_t size, Decoder decoder) {
  if (decoder == kContent) {
    if (size < 12) return true;
    if ((starts(data, "RIFF") && starts(data + 8, "WAVE")) || starts(data, "FORM")) {
      decoder = kWave;
    } else if (starts(data, "OggS")) {
      decoder = kOgg;
    } else if (starts(data, "fLaC")) {
      decoder = kFlac;
    } else {
      decoder = kOwnRate;
    }
  }
  if (decoder == kWave) {
    if (size < 12) return size < 4 || !(starts(data, "RIFF") || starts(data, "FORM"));
    if (starts(data, "RIFF") && starts(data + 8, "WAVE")) return wave_fits(data, size, false);
    if (starts(data, "FORM") && (starts(data + 8, "AIFF") || starts(data + 8, "AIFC"))) {
      return aiff_fits(data, size, false, 12);
    }
    return true;
  }
  if (decoder == kOgg) return ogg_fits(data, size);
  if (decoder == kFlac) return flac_fits(data, size, false);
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
  const Decoder decoder = static_cast<Decoder>(input[0] / 2 % 5);
  const uint8_t* data = input + 1;
  const size_t size = input_size - 1;
  if (ftruncate(input_fd, 0) != 0 ||
      (size > 0 && pwrite(input_fd, data, size, 0) != static_cast<ssize_t>(size))) {
    std::abort();
  }
  FILE* stream = fdopen(dup(input_fd), "rb");
  if (stream == nullptr) std::abort();
  const MusicDecoder decoders[] = {MusicDecoder::kByContent, MusicDecoder::kWave,
                                   MusicDecoder::kOggVorbis, MusicDecoder::kFlac,
                                   MusicDecoder::kOwnRate};
  const SoundFileCheck check = effect ? check_sound_file(stream, SoundUse::kEffect)
                                      : check_music_file(stream, decoders[decoder]);
  std::fclose(stream);
  if (check == SoundFileCheck::kNoRegularFile) std::abort();
  const bool fits = effect ? effect_fits(data, size) : music_fits(data, size, decoder);
  if ((check == SoundFileCheck::kFits) != fits) std::abort();
  return 0;
}
