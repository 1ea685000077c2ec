// PackStream: LZO1X (mode 1) and flag-byte packing and unpacking of media-pack entries.

#include "runtime/files/pack_stream.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "runtime/core/byte_order.h"

namespace {

// The output's length limit: growth once came in steps of kGrowExtra bytes at each multiple
// of kGrowStep, and stopped where a step would pass the int32 range.
constexpr int32_t kGrowStep = 1024;
constexpr int32_t kGrowExtra = 1032;
constexpr int32_t kMaxOutput =
    (std::numeric_limits<int32_t>::max() - kGrowExtra) / kGrowStep * kGrowStep + kGrowStep;
constexpr int kMaxMatch = 17;
constexpr int kMinMatch = 3;
constexpr int32_t kMaxDistance = 2047;
constexpr int kWindowMask = PackStream::kWindowSize - 1;

// One work area for every LZO1X-1 pack (main thread only).
lzo_align_t lzo_work_area[(LZO1X_1_MEM_COMPRESS + sizeof(lzo_align_t) - 1) / sizeof(lzo_align_t)];

// The LZO library must be initialised once before its first use.
bool lzo_ready() {
  static int status = lzo_init();
  return status == LZO_E_OK;
}

inline int bucket_key(uint8_t first, uint8_t second) { return (first & 63) * 64 + (second & 63); }

}  // namespace

PackStream::PackStream()
    : output(nullptr), output_length(0), window_pos(0), mode(0), unpack_ok(false) {
  Reset();
}

PackStream::~PackStream() { std::free(output); }

void PackStream::Reset() {
  std::free(output);
  output = nullptr;
  output_length = 0;
  output_capacity_ = 0;
  window_pos = 0;
  std::memset(window, 0, sizeof window);
}

bool PackStream::GrowOutput() {
  // Twice the size, at least one step, at most the limit; the step alone when twice fails.
  const int64_t step = static_cast<int64_t>(output_length) + kGrowExtra;
  const int64_t wanted =
      std::min<int64_t>(std::max<int64_t>(2 * int64_t{output_capacity_}, step), kMaxOutput);
  for (int64_t size : {wanted, std::min<int64_t>(step, kMaxOutput)}) {
    auto* grown = static_cast<uint8_t*>(std::realloc(output, static_cast<size_t>(size)));
    if (grown != nullptr) {
      output = grown;
      output_capacity_ = static_cast<int32_t>(size);
      return true;
    }
  }
  return false;
}

bool PackStream::AppendByte(uint8_t value) {
  if (output_length >= kMaxOutput) return false;
  if (output_length >= output_capacity_ && !GrowOutput()) return false;
  output[output_length++] = value;
  window[window_pos] = value;
  window_pos = static_cast<int16_t>((window_pos + 1) & kWindowMask);
  return true;
}

void PackStream::InsertPosition(uint8_t first, uint8_t second, int32_t position) {
  int32_t* bucket = chains[bucket_key(first, second)];
  std::memmove(bucket + 1, bucket, (kBucketPlaces - 1) * sizeof(int32_t));
  bucket[0] = position;
}

int32_t PackStream::Unpack(const uint8_t* data, int32_t length) {
  Reset();
  unpack_ok = false;
  if (mode == 1) return UnpackLzo(data, length);
  return UnpackFlagBytes(data, length);
}

int32_t PackStream::UnpackLzo(const uint8_t* data, int32_t length) {
  if (!data || length < 4 || !lzo_ready()) return 0;
  uint32_t n = read_u32_le(data);
  if (n > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return 0;
  // One spare byte so that an empty entry still owns a buffer.
  output = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(n) + 1));
  if (!output) return 0;
  output_capacity_ = static_cast<int32_t>(
      std::min<uint64_t>(uint64_t{n} + 1, std::numeric_limits<int32_t>::max()));
  lzo_uint produced = n;
  int status = lzo1x_decompress_safe(data + 4, static_cast<lzo_uint>(length - 4), output, &produced,
                                     nullptr);
  // The safe decompressor never writes past n; keep its count inside the buffer all the same.
  if (produced > n) produced = n;
  output_length = static_cast<int32_t>(produced);
  if (status != LZO_E_OK) return 0;
  unpack_ok = true;
  return output_length;
}

int32_t PackStream::UnpackFlagBytes(const uint8_t* data, int32_t length) {
  if (!data || length <= 0) return 0;
  int32_t at = 0;
  while (at < length) {
    uint8_t flags = data[at++];
    for (int bit = 0; bit < 8; ++bit) {
      if ((flags & (0x80 >> bit)) == 0) {
        if (at >= length) return 0;
        if (!AppendByte(data[at++])) return 0;
        continue;
      }
      if (at >= length) return 0;
      uint8_t b0 = data[at++];
      if (b0 == 0) {
        unpack_ok = true;
        return output_length;
      }
      if (at >= length) return 0;
      uint8_t b1 = data[at++];
      int count = (b0 & 0x0F) + 2;
      int distance = (b0 >> 4) * 128 + b1;
      for (int i = 0; i < count; ++i) {
        // A distance shorter than the length repeats what this reference has just produced.
        uint8_t value = window[(window_pos + kWindowSize - distance) & kWindowMask];
        if (!AppendByte(value)) return 0;
      }
    }
  }
  return 0;
}

int32_t PackStream::Pack(const uint8_t* data, int32_t length) {
  if (mode == 1) return PackLzo(data, length);
  return PackFlagBytes(data, length);
}

int32_t PackStream::PackLzo(const uint8_t* data, int32_t length) {
  Reset();
  if (length < 0 || (length > 0 && !data) || !lzo_ready()) return 0;
  // The LZO library's worst case for LZO1X: n + n / 16 + 64 + 3.
  uint64_t n = static_cast<uint64_t>(length);
  uint64_t need = 4 + n + n / 16 + 64 + 3;
  if (need > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return 0;
  output = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(need)));
  if (!output) return 0;
  output_capacity_ = static_cast<int32_t>(need);
  // The unpacked length (n fits: it is at most INT32_MAX), then the LZO data.
  write_u32_le(output, static_cast<uint32_t>(n));
  static const uint8_t kNothing = 0;
  lzo_uint packed = 0;
  int status = lzo1x_1_compress(length > 0 ? data : &kNothing, static_cast<lzo_uint>(n), output + 4,
                                &packed, lzo_work_area);
  if (status != LZO_E_OK) {
    Reset();
    return 0;
  }
  output_length = static_cast<int32_t>(4 + packed);
  return output_length;
}

int PackStream::MatchLength(const uint8_t* in, int32_t j, int32_t p, int limit) {
  int k = 0;
  while (k < limit && in[j + k] == in[p + k]) ++k;
  return k;
}

int32_t PackStream::PackFlagBytes(const uint8_t* in, int32_t n) {
  Reset();
  if (n < 2 || !in) return 0;
  for (auto& bucket : chains)
    for (int32_t& place : bucket) place = -1;
  InsertPosition(in[0], in[1], 0);

  uint8_t group[1 + 2 * 8];
  int group_len = 1;
  int items = 0;
  group[0] = 0;
  group[group_len++] = in[0];
  items = 1;

  auto flush = [&]() {
    for (int i = 0; i < group_len; ++i)
      if (!AppendByte(group[i])) return false;
    return true;
  };

  int32_t p = 1;
  while (p < n) {
    if (items == 8) {
      if (!flush()) {
        Reset();
        return 0;
      }
      group[0] = 0;
      group_len = 1;
      items = 0;
    }
    int32_t left = n - p;
    int best = 0;
    int32_t best_pos = -1;
    if (left >= 2) {
      int limit = left < kMaxMatch ? static_cast<int>(left) : kMaxMatch;
      int32_t lowest = p > kMaxDistance ? p - kMaxDistance : 0;
      const int32_t* bucket = chains[bucket_key(in[p], in[p + 1])];
      bool ended = false;
      for (int k = 0; k < kBucketPlaces && !ended; ++k) {
        int32_t j = bucket[k];
        if (j < lowest) {
          ended = true;
          break;
        }
        int len = MatchLength(in, j, p, limit);
        if (len > best) {
          best = len;
          best_pos = j;
          if (best >= limit) ended = true;
        }
      }
      // Sixteen candidates in the window and no longest match yet: walk the whole window.
      if (!ended) {
        for (int32_t j = bucket[kBucketPlaces - 1]; j >= lowest; --j) {
          int len = MatchLength(in, j, p, limit);
          if (len > best) {
            best = len;
            best_pos = j;
            if (best >= limit) break;
          }
        }
      }
    }
    if (best >= kMinMatch) {
      int32_t d = p - best_pos;
      group[0] = static_cast<uint8_t>(group[0] | (0x80 >> items));
      group[group_len++] = static_cast<uint8_t>(((d >> 7) << 4) | (best - 2));
      group[group_len++] = static_cast<uint8_t>(d & 127);
      for (int32_t q = p; q < p + best; ++q)
        if (q + 1 < n) InsertPosition(in[q], in[q + 1], q);
      p += best;
    } else {
      if (p + 1 < n) InsertPosition(in[p], in[p + 1], p);
      group[group_len++] = in[p];
      p += 1;
    }
    ++items;
  }

  bool ok;
  if (items < 8) {
    group[0] = static_cast<uint8_t>(group[0] | (0x80 >> items));
    ok = flush() && AppendByte(0);
  } else {
    ok = flush() && AppendByte(0xFF) && AppendByte(0);
  }
  if (!ok) {
    Reset();
    return 0;
  }
  return output_length;
}
