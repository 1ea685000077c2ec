// Fuzzes the media-pack lookup over arbitrary pack bytes: it must never crash, never read or
// write out of bounds, and write nothing but its own "/tmp/sbx_" temporary file.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/files/media_pack.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

MediaPack* pack = nullptr;

void delete_pack() {
  delete_media_pack(pack);
  pack = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The lookup reports every miss on standard output; libFuzzer itself writes to stderr.
  fuzz_support::silence_stdout();
  fuzz_support::set_input_file("/tmp/sbx_fuzz_", ".pak");
  pack = create_media_pack();
  std::atexit(delete_pack);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!pack) return 0;
  if (!fuzz_support::write_input_file(data, size)) return 0;
  const std::string& pack_path = fuzz_support::input_path();

  // The names' directories do not exist, so only the pack can answer them.
  static const char* const names[] = {"/zt-fuzz-none/F", "/zt-fuzz-none/sub\\f.bin",
                                      "/zt-fuzz-none/.."};
  for (const char* name : names) {
    reset_media_pack(pack);
    std::memcpy(pack->pack_path, pack_path.c_str(), pack_path.size() + 1);
    char result[kMediaPathSize];
    if (resolve_media_file(pack, name, result) == 1) {
      const char* rest = result + std::strlen("/tmp/sbx_");
      if (std::strncmp(result, "/tmp/sbx_", 9) != 0 || std::strchr(rest, '/') ||
          std::strcmp(rest, "..") == 0 || std::strcmp(pack->temp_path, result) != 0)
        std::abort();
    }
  }
  reset_media_pack(pack);
  return 0;
}
