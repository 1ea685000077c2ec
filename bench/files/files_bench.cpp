// Media-pack benchmarks, each paired with the plain library call it stands beside:
// unpacking a large entry through resolve_media_file against lzo1x_decompress_safe + fwrite of
// the same data, and the flag-byte packer against lzo1x_1_compress on the same input (1 MB and
// 4 MB of game-like data, with the page faults of a pack). Each pair in alternating rounds on
// CPU time (bench/ratio_report.h).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <lzo/lzo1x.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_report.h"
#include "runtime/files/media_pack.h"
#include "runtime/files/pack_stream.h"
#include "tests/support/pack_writer.h"
#include "tests/support/test_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Text-like data: words and repeats at all distances, about what game data packs to.
Bytes game_like_data(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out;
  out.reserve(n);
  while (out.size() < n) {
    if (out.size() > 64 && rng() % 4 != 0) {
      size_t back = 1 + rng() % std::min<size_t>(out.size(), 4000);
      size_t len = 3 + rng() % 30;
      size_t from = out.size() - back;
      for (size_t i = 0; i < len && out.size() < n; ++i) out.push_back(out[from + i]);
    } else {
      out.push_back(static_cast<uint8_t>(rng() % 96 + 32));
    }
  }
  return out;
}

constexpr size_t kEntrySize = 16u << 20;
constexpr size_t kPackInputSize = 4u << 20;

struct PackFixture {
  Bytes data = game_like_data(kEntrySize, 1);
  std::string dir, pack_path, entry = "zt" + std::to_string(getpid()) + "_big.dat";
  // Where the plain unpacking writes the entry.
  std::string plain_path = "/tmp/sbx_" + entry + ".plain";
  Bytes packed_entry;
  MediaPack* pack = nullptr;

  PackFixture() {
    dir = make_short_test_folder("files-bench");
    if (dir.empty()) std::abort();
    pack_path = dir + "/big.pak";
    PackWriter writer(true);
    writer.AddEntry(entry, data);
    Bytes pack_bytes = writer.Finish();
    if (!write_file(pack_path, pack_bytes)) std::abort();
    const PackWriterRecord& r = writer.records()[0];
    size_t start = pack_bytes.size() - static_cast<size_t>(-static_cast<int64_t>(r.offset));
    packed_entry.assign(pack_bytes.begin() + static_cast<long>(start),
                        pack_bytes.begin() + static_cast<long>(start) + r.size);
    pack = create_media_pack();
    std::strcpy(pack->pack_path, pack_path.c_str());
  }
  ~PackFixture() {
    std::remove(plain_path.c_str());
    delete_media_pack(pack);
    remove_test_folder(dir);
  }
};

PackFixture& fixture() {
  static PackFixture f;
  return f;
}

// Bursts of lookups of the large entry; each lookup removes the previous one's temporary file,
// then unpacks anew. The lookup reports the missing plain file on standard output: silenced
// while the burst runs.
bench_ratio::Burst resolve_media_file_burst(int64_t units) {
  PackFixture& f = fixture();
  static const std::string name = "/zt-no-dir/" + f.entry;
  std::cout.flush();
  std::fflush(stdout);
  const int saved_fd = dup(STDOUT_FILENO);
  const int null_fd = open("/dev/null", O_WRONLY);
  if (saved_fd >= 0 && null_fd >= 0) dup2(null_fd, STDOUT_FILENO);
  const bench_ratio::Burst burst = bench_ratio::in_process([&] {
    char result[kMediaPathSize];
    if (resolve_media_file(f.pack, name.c_str(), result) != 1) std::abort();
  })(units);
  std::fflush(stdout);
  if (saved_fd >= 0) {
    dup2(saved_fd, STDOUT_FILENO);
    close(saved_fd);
  }
  if (null_fd >= 0) close(null_fd);
  return burst;
}

void lzo_decompress_and_fwrite() {
  PackFixture& f = fixture();
  static const bool initialised = lzo_init() == LZO_E_OK;
  if (!initialised) std::abort();
  const std::string& path = f.plain_path;
  std::remove(path.c_str());
  Bytes out(kEntrySize);
  lzo_uint out_len = out.size();
  if (lzo1x_decompress_safe(f.packed_entry.data() + 4, f.packed_entry.size() - 4, out.data(),
                            &out_len, nullptr) != LZO_E_OK) {
    std::abort();
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file || std::fwrite(out.data(), 1, out_len, file) != out_len) std::abort();
  std::fclose(file);
}

const Bytes& pack_input() {
  static Bytes input = game_like_data(kPackInputSize, 2);
  return input;
}

// Packs the first n bytes of the packer input with the flag-byte packer.
std::function<void()> flag_byte_pack(int32_t n) {
  return [n, stream = std::shared_ptr<PackStream>()]() mutable {
    if (stream == nullptr) {
      stream = std::make_shared<PackStream>();
      stream->mode = 0;
    }
    benchmark::DoNotOptimize(stream->Pack(pack_input().data(), n));
    benchmark::DoNotOptimize(stream->output);
  };
}

// The same with lzo1x_1_compress, into a buffer of the largest size it can need.
std::function<void()> lzo1x_1_compress_of(size_t n) {
  return [n, work = std::vector<lzo_align_t>(), out = Bytes()]() mutable {
    if (out.empty()) {
      if (lzo_init() != LZO_E_OK) std::abort();
      work.resize(LZO1X_1_MEM_COMPRESS / sizeof(lzo_align_t) + 1);
      out.resize(n + n / 16 + 64 + 3);
    }
    lzo_uint out_len = out.size();
    lzo1x_1_compress(pack_input().data(), n, out.data(), &out_len, work.data());
    benchmark::DoNotOptimize(out.data());
  };
}

}  // namespace

ZT_BENCH_MAIN_WITH_RATIOS({
    {"ResolveMediaFile", "pack entry lookup / lzo1x_decompress_safe + fwrite",
     resolve_media_file_burst, lzo_decompress_and_fwrite},
    bench_ratio::Comparison("FlagBytePack/1MB", "flag-byte packer 1 MB / lzo1x_1_compress",
                            flag_byte_pack(1 << 20), lzo1x_1_compress_of(1 << 20))
        .PageFaults(),
    bench_ratio::Comparison("FlagBytePack/4MB", "flag-byte packer 4 MB / lzo1x_1_compress",
                            flag_byte_pack(4 << 20), lzo1x_1_compress_of(4 << 20))
        .PageFaults(),
})
