// Fuzzes the mode-1 (LZO1X) decoder of PackStream; whatever unpacks must pack and unpack back
// to the same bytes.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "runtime/files/pack_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static PackStream* unpacker = new PackStream;
  static PackStream* packer = new PackStream;
  if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 0;
  // The media-pack lookup refuses entries announcing more than this; so does the harness,
  // to keep allocations inside the fuzzer's memory limit.
  if (size >= 4) {
    uint64_t announced =
        data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint64_t>(data[3]) << 24);
    if (announced > 256 * (size - 4) + 64) return 0;
  }
  unpacker->mode = 1;
  unpacker->Unpack(data, static_cast<int32_t>(size));
  if (!unpacker->unpack_ok) return 0;
  packer->mode = 1;
  int32_t packed = packer->Pack(unpacker->output, unpacker->output_length);
  if (packed < 7) std::abort();
  PackStream* again = new PackStream;
  again->mode = 1;
  if (again->Unpack(packer->output, packed) != unpacker->output_length || !again->unpack_ok ||
      (unpacker->output_length > 0 &&
       std::memcmp(again->output, unpacker->output, static_cast<size_t>(unpacker->output_length))))
    std::abort();
  delete again;
  return 0;
}
