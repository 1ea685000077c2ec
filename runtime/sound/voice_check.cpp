// The Creative Voice part of the sound check: the file's blocks read in the order and by the
// lengths the mixer's loader reads them, with the state the loader keeps, so that every place
// where it would divide by zero, use a field it never read or overrun the conversion is found.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "runtime/core/byte_order.h"
#include "runtime/sound/sound_check.h"

namespace {

constexpr char kSignature[] = "Creative Voice File\x1a";
constexpr size_t kSignatureSize = sizeof kSignature - 1;
// The loader's "no rate yet".
constexpr uint32_t kNoRate = 0xFFFFFFFFu;

// Block types.
enum : uint8_t {
  kEnd = 0,
  kSound = 1,
  kContinuation = 2,
  kSilence = 3,
  kMarker = 4,
  kText = 5,
  kExtended = 8,
  kTypedSound = 9,
};

// How reading a block went for the loader.
enum class Block { kRead, kFailed, kBreaks };

// The loader's view of the file: where it reads, and what it has learnt.
struct VoiceReading {
  std::FILE* stream;
  uint64_t file_size;
  uint64_t at;
  // Bytes of samples (or of silence) left in the current block.
  uint32_t rest = 0;
  uint32_t rate = kNoRate;
  bool extended = false;
  // 0 until a sound block gave it: then 1 (8-bit) or 2 (16-bit).
  int sample_size = 0;
  // -1 until a sound block gave it.
  int channels = -1;
  // What the loader hands to the conversion: channels (0 until an extended block or the first
  // sound gives them) and rate.
  uint32_t output_channels = 0;
  uint32_t output_rate = 0;
  bool silent = false;

  // Reads count bytes where the loader is; false at the file's end.
  bool Read(uint8_t* buffer, size_t count) {
    if (at + count > file_size || !read_sound_bytes(stream, at, buffer, count)) return false;
    at += count;
    return true;
  }
  // Skips count bytes as the loader reads them one by one; false at the file's end.
  bool Skip(uint64_t count) {
    if (at + count > file_size) return false;
    at += count;
    return true;
  }
};

// The loader's reading of the next block with sound (or silence) in it, past extended, text,
// marker and other blocks.
Block next_block(VoiceReading* v) {
  v->silent = false;
  while (v->rest == 0) {
    uint8_t header[4];
    // The file's end, or an end block: the loader takes that as the end of the sound.
    if (!v->Read(header, 1) || header[0] == kEnd || !v->Read(header + 1, 3)) return Block::kRead;
    const uint32_t length =
        uint32_t{header[1]} | uint32_t{header[2]} << 8 | uint32_t{header[3]} << 16;
    uint8_t field[12];
    switch (header[0]) {
      case kSound: {
        // The loader takes the rate code before it reads the pack byte.
        if (!v->Read(field, 1)) return Block::kFailed;
        const uint8_t code = field[0];
        if (!v->extended) {
          if (code == 0 || (v->rate != kNoRate && code != v->rate)) return Block::kFailed;
          v->rate = code;
          // The loader takes 1000000 / (256 - code) Hz as a uint16.
          v->output_rate = static_cast<uint16_t>(1000000u / (256u - code));
          v->channels = 1;
        }
        if (!v->Read(field, 1) || field[0] != 0) return Block::kFailed;
        v->extended = false;
        v->rest = length - 2;
        v->sample_size = 1;
        return Block::kRead;
      }
      case kContinuation: v->rest = length; return Block::kRead;
      case kSilence: {
        if (!v->Read(field, 3)) return Block::kFailed;
        uint32_t period = read_u16_le(field);
        const uint8_t code = field[2];
        if (code == 0) return Block::kFailed;
        if (v->rate != kNoRate && code != v->rate) {
          // The loader scales the period by (256 - code) / (256 - rate) in unsigned arithmetic.
          const uint32_t divisor = 256u - v->rate;
          if (divisor == 0) return Block::kBreaks;
          period = static_cast<uint16_t>(period * (256u - code) / divisor);
        } else {
          v->rate = code;
        }
        v->rest = period;
        v->silent = true;
        return Block::kRead;
      }
      case kExtended: {
        v->extended = true;
        if (!v->Read(field, 2)) return Block::kFailed;
        const uint32_t constant = read_u16_le(field);
        if (constant == 0 || (v->rate != kNoRate && constant != v->rate)) return Block::kFailed;
        v->rate = constant;
        if (!v->Read(field, 1) || field[0] != 0 || !v->Read(field + 1, 1)) return Block::kFailed;
        if (field[1] != 0) v->output_channels = 2;
        // The loader divides by the channels it has.
        if (v->output_channels == 0) return Block::kBreaks;
        v->output_rate = 256000000u / (65536u - constant) / v->output_channels;
        break;
      }
      case kTypedSound: {
        if (!v->Read(field, 4)) return Block::kFailed;
        const uint32_t rate = read_u32_le(field);
        if (rate == 0 || (v->rate != kNoRate && rate != v->rate)) return Block::kFailed;
        v->rate = rate;
        v->output_rate = rate;
        if (!v->Read(field, 1) || (field[0] != 8 && field[0] != 16)) return Block::kFailed;
        v->sample_size = field[0] / 8;
        if (!v->Read(field, 1)) return Block::kFailed;
        v->channels = field[0];
        if (!v->Read(field, 6)) return Block::kFailed;
        v->rest = length - 12;
        return Block::kRead;
      }
      case kMarker:
        if (!v->Read(field, 2) || !v->Skip(length)) return Block::kFailed;
        break;
      default:
        if (!v->Skip(length)) return Block::kFailed;
        break;
    }
  }
  return Block::kRead;
}

// The loader's reading of the current block's samples: the bytes it takes (halved for 16-bit
// samples); 0 ends the sound.
uint64_t read_samples(VoiceReading* v) {
  if (v->silent) {
    const uint64_t done = v->rest;
    v->rest = 0;
    return done;
  }
  const uint64_t done = v->at + v->rest > v->file_size ? v->file_size - v->at : v->rest;
  v->at += done;
  v->rest -= static_cast<uint32_t>(done);
  return v->sample_size == 2 ? done >> 1 : done;
}

}  // namespace

bool voice_effect_fits(std::FILE* stream, uint64_t file_size) {
  uint8_t header[kSignatureSize + 2];
  if (!read_sound_bytes(stream, 0, header, sizeof header) ||
      std::memcmp(header, kSignature, kSignatureSize) != 0) {
    return true;
  }
  VoiceReading v{stream, file_size, read_u16_le(header + kSignatureSize)};
  Block block = next_block(&v);
  if (block != Block::kRead) return block != Block::kBreaks;
  if (v.rate == kNoRate) return true;
  // The first sound fixes the sample format and, unless an extended block did, the channels: a
  // silence or a continuation first leaves the loader with fields it never read.
  if (v.sample_size == 0 || (v.output_channels == 0 && v.channels < 0)) return false;
  const int format_steps = v.sample_size == 2 ? kLittle16Steps : kUnsigned8Steps;
  if (v.output_channels == 0) v.output_channels = static_cast<uint32_t>(v.channels);
  for (;;) {
    if (v.rest == 0) {
      block = next_block(&v);
      if (block == Block::kBreaks) return false;
      if (block == Block::kFailed) break;
    }
    if (v.rest == 0 || read_samples(&v) == 0) break;
    block = next_block(&v);
    if (block == Block::kBreaks) return false;
    // The loader fails there.
    if (block == Block::kFailed) return true;
  }
  return !conversion_overruns(format_steps, v.output_channels, v.output_rate);
}
