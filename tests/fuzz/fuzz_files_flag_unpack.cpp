// Fuzzes the flag-byte decoder of PackStream over arbitrary streams, and the flag-byte packer
// with the input taken as data: packing and unpacking must give the input back.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "runtime/files/pack_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static PackStream* stream = new PackStream;
  static PackStream* check = new PackStream;
  if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 32)) return 0;
  int32_t n = static_cast<int32_t>(size);
  stream->mode = 0;
  int32_t got = stream->Unpack(data, n);
  if (got != 0 && (!stream->unpack_ok || got != stream->output_length)) std::abort();

  int32_t packed = stream->Pack(data, n);
  if (n < 2) {
    if (packed != 0) std::abort();
    return 0;
  }
  check->mode = 0;
  if (check->Unpack(stream->output, packed) != n || !check->unpack_ok ||
      std::memcmp(check->output, data, size) != 0)
    std::abort();
  return 0;
}
