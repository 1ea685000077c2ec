// Fuzzes the PNG reader. Half of the inputs are taken as whole files; the other half are
// assembled into a PNG with valid chunk CRCs (header fields, optional palette and transparency,
// then the rest deflated as image data), so that the decoder and its transformations are
// reached and not only the CRC checks. The reader must never crash, read out of bounds or
// accept an image outside its limits.

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "gfx2d/rgba_image.h"
#include "tests/fuzz/fuzz_image_check.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void put_be32(std::vector<uint8_t>* out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out->push_back(static_cast<uint8_t>(v >> s));
}

void add_chunk(std::vector<uint8_t>* out, const char* type, const uint8_t* data, size_t n) {
  put_be32(out, static_cast<uint32_t>(n));
  const size_t body = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data, data + n);
  put_be32(out, static_cast<uint32_t>(
                    crc32(0, out->data() + body, static_cast<uInt>(out->size() - body))));
}

// Input: 13 IHDR bytes, a palette length byte, a transparency length byte, their bytes, then
// the image data before deflation.
std::vector<uint8_t> assemble(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size < 15) return out;
  std::vector<uint8_t> ihdr(data, data + 13);
  // Keep the sizes small enough that a run stays fast; the limits have their own unit tests.
  ihdr[0] = ihdr[1] = ihdr[4] = ihdr[5] = 0;
  ihdr[2] &= 0x01;
  ihdr[6] &= 0x01;
  add_chunk(&out, "IHDR", ihdr.data(), ihdr.size());
  size_t at = 13;
  const size_t palette = static_cast<size_t>(data[at++]) * 3 % 800;
  const size_t trans = data[at++];
  if (palette > 0 && at + palette <= size) {
    add_chunk(&out, "PLTE", data + at, palette);
    at += palette;
  }
  if (trans > 0 && at + trans <= size) {
    add_chunk(&out, "tRNS", data + at, trans);
    at += trans;
  }
  uLongf packed_size = compressBound(static_cast<uLong>(size - at));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, data + at, static_cast<uLong>(size - at), 6) == Z_OK) {
    add_chunk(&out, "IDAT", packed.data(), packed_size);
  }
  add_chunk(&out, "IEND", nullptr, 0);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::silence_stdout();
  fuzz_support::set_input_file("/tmp/zt_fuzz_png_", ".png");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<uint8_t> file;
  if (data[0] & 1) {
    file = assemble(data + 1, size - 1);
  } else {
    file.assign(data + 1, data + size);
  }
  if (!fuzz_support::write_input_file(file.data(), file.size())) return 0;
  RgbaImage image;
  const int32_t key = (data[0] & 2) ? 0x8000FF : kNoColorKey;
  const int result = image.LoadPng(fuzz_support::input_path().c_str(), key);
  fuzz_support::check_loaded_image(image, result);
  return 0;
}
