// PackStream: the codec of media-pack entries.
//
// Mode 1 is LZO1X through the LZO library (a 4-byte little-endian unpacked length, then the
// LZO1X-1 stream); every other mode is the engine's own flag-byte stream with a 2,048-byte
// window. The media-pack lookup only ever unpacks mode 1; packing exists for tools and tests.
#pragma once

#include <cstdint>

class PackStream {
 public:
  // Bucket count and places per bucket of the flag-byte packer's position table.
  static constexpr int kBuckets = 4096;
  static constexpr int kBucketPlaces = 16;
  // Ring size of the flag-byte window.
  static constexpr int kWindowSize = 2048;

  // A stream with no output, reset; the user sets `mode` before packing or unpacking.
  PackStream();
  // Releases `output`.
  ~PackStream();
  PackStream(const PackStream&) = delete;
  PackStream& operator=(const PackStream&) = delete;

  // Releases `output`; output_length and window_pos become 0 and the window is zeroed.
  void Reset();
  // Appends one byte to `output` and to the window. The buffer grows geometrically (to twice
  // its size, at least by 1,032 bytes); the output holds at most 2,147,482,624 bytes, the limit
  // of growth in 1,032-byte steps at each multiple of 1,024. False (nothing appended) at that
  // limit or when the buffer cannot grow.
  bool AppendByte(uint8_t value);
  // Puts position in front of the bucket keyed by the two bytes; the oldest place drops out.
  void InsertPosition(uint8_t first, uint8_t second, int32_t position);
  // Unpacks length bytes of data into `output`; returns output_length, or 0 when the stream is
  // damaged (an LZO1X error, or a flag-byte stream without its end marker).
  int32_t Unpack(const uint8_t* data, int32_t length);
  // Packs length bytes of data into `output`; returns the packed length, 0 when the flag-byte
  // mode gets fewer than two bytes (or the output cannot be allocated).
  int32_t Pack(const uint8_t* data, int32_t length);

  // Recent input positions by their first two bytes, newest first; -1 marks an empty place.
  int32_t chains[kBuckets][kBucketPlaces];
  // The output bytes, owned; null after a reset.
  uint8_t* output;
  // Number of bytes in `output`.
  int32_t output_length;
  // The most recent output bytes of the flag-byte mode.
  uint8_t window[kWindowSize];
  // Ring place of the next output byte, 0..2047.
  int16_t window_pos;
  // 1 = LZO1X; any other value = flag-byte stream.
  int32_t mode;
  // True when the last Unpack ended correctly (a stream that unpacks to 0 bytes is not an
  // error, so the lookup reads this rather than the count).
  bool unpack_ok;

 private:
  int32_t UnpackLzo(const uint8_t* data, int32_t length);
  int32_t UnpackFlagBytes(const uint8_t* data, int32_t length);
  int32_t PackLzo(const uint8_t* data, int32_t length);
  int32_t PackFlagBytes(const uint8_t* data, int32_t length);
  // Length of the common run of in[j..] and in[p..], at most limit bytes.
  static int MatchLength(const uint8_t* in, int32_t j, int32_t p, int limit);
  // Makes room for at least one more byte in `output`; false when it cannot.
  bool GrowOutput();

  // Bytes allocated for `output`.
  int32_t output_capacity_ = 0;
};
