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

namespace {

MediaPack* pack = nullptr;
std::string pack_path;

void remove_pack_file() {
  delete_media_pack(pack);
  pack = nullptr;
  std::remove(pack_path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The lookup reports every miss on standard output; libFuzzer itself writes to stderr.
  int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd >= 0) {
    dup2(null_fd, STDOUT_FILENO);
    close(null_fd);
  }
  pack_path = "/tmp/sbx_fuzz_" + std::to_string(getpid()) + ".pak";
  pack = create_media_pack();
  std::atexit(remove_pack_file);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!pack) return 0;
  FILE* f = std::fopen(pack_path.c_str(), "wb");
  if (!f) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);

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
