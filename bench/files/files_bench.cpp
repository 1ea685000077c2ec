// Media-pack benchmarks, each paired with the plain library call it stands beside:
// unpacking a large entry through resolve_media_file against lzo1x_decompress_safe + fwrite of
// the same data, and the flag-byte packer against lzo1x_1_compress on the same input (1 MB and
// 4 MB of game-like data, with the page faults of a pack). Each iteration's time is the
// process's CPU time; after the report, each comparison's ratio in this run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <lzo/lzo1x.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "bench/process_cpu_time.h"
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
    delete_media_pack(pack);
    std::remove(pack_path.c_str());
    rmdir(dir.c_str());
  }
};

PackFixture& fixture() {
  static PackFixture f;
  return f;
}

void BM_ResolveMediaFile(benchmark::State& state) {
  PackFixture& f = fixture();
  const std::string name = "/zt-no-dir/" + f.entry;
  char result[kMediaPathSize];
  // The lookup reports the missing plain file on standard output: silence it while timing.
  std::cout.flush();
  std::fflush(stdout);
  int saved_fd = dup(STDOUT_FILENO);
  int null_fd = open("/dev/null", O_WRONLY);
  if (saved_fd >= 0 && null_fd >= 0) dup2(null_fd, STDOUT_FILENO);
  for (auto _ : state) {
    ProcessCpuIteration timing(state);
    // Each lookup removes the previous one's temporary file, then unpacks anew.
    if (resolve_media_file(f.pack, name.c_str(), result) != 1) state.SkipWithError("lookup");
  }
  std::fflush(stdout);
  if (saved_fd >= 0) {
    dup2(saved_fd, STDOUT_FILENO);
    close(saved_fd);
  }
  if (null_fd >= 0) close(null_fd);
  reset_media_pack(f.pack);
  std::strcpy(f.pack->pack_path, f.pack_path.c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kEntrySize));
}
BENCHMARK(BM_ResolveMediaFile)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LzoDecompressAndFwrite(benchmark::State& state) {
  PackFixture& f = fixture();
  if (lzo_init() != LZO_E_OK) state.SkipWithError("lzo_init");
  const std::string path = "/tmp/sbx_" + f.entry + ".plain";
  for (auto _ : state) {
    ProcessCpuIteration timing(state);
    std::remove(path.c_str());
    Bytes out(kEntrySize);
    lzo_uint out_len = out.size();
    if (lzo1x_decompress_safe(f.packed_entry.data() + 4, f.packed_entry.size() - 4, out.data(),
                              &out_len, nullptr) != LZO_E_OK)
      state.SkipWithError("decompress");
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(out.data(), 1, out_len, file) != out_len) state.SkipWithError("write");
    if (file) std::fclose(file);
  }
  std::remove(path.c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kEntrySize));
}
BENCHMARK(BM_LzoDecompressAndFwrite)->UseManualTime()->Unit(benchmark::kMillisecond);

// Page faults of the process so far.
double page_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
}

const Bytes& pack_input() {
  static Bytes input = game_like_data(kPackInputSize, 2);
  return input;
}

// The first state.range(0) bytes of the packer input.
void BM_FlagBytePack(benchmark::State& state) {
  const Bytes& in = pack_input();
  const int32_t n = static_cast<int32_t>(state.range(0));
  auto* stream = new PackStream;
  stream->mode = 0;
  int32_t packed = 0;
  const double faults = page_faults();
  for (auto _ : state) {
    ProcessCpuIteration timing(state);
    packed = stream->Pack(in.data(), n);
    benchmark::DoNotOptimize(stream->output);
  }
  state.counters["faults"] = (page_faults() - faults) / static_cast<double>(state.iterations());
  state.counters["ratio"] = static_cast<double>(n) / packed;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n);
  delete stream;
}
BENCHMARK(BM_FlagBytePack)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_Lzo1x1Compress(benchmark::State& state) {
  const Bytes& in = pack_input();
  const size_t n = static_cast<size_t>(state.range(0));
  if (lzo_init() != LZO_E_OK) state.SkipWithError("lzo_init");
  std::vector<lzo_align_t> work(LZO1X_1_MEM_COMPRESS / sizeof(lzo_align_t) + 1);
  Bytes out(n + n / 16 + 64 + 3);
  lzo_uint out_len = 0;
  const double faults = page_faults();
  for (auto _ : state) {
    ProcessCpuIteration timing(state);
    out_len = out.size();
    lzo1x_1_compress(in.data(), n, out.data(), &out_len, work.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["faults"] = (page_faults() - faults) / static_cast<double>(state.iterations());
  state.counters["ratio"] = static_cast<double>(n) / static_cast<double>(out_len);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}
BENCHMARK(BM_Lzo1x1Compress)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

ZT_BENCH_MAIN_WITH_RATIOS({
    {"pack entry lookup / lzo1x_decompress_safe + fwrite", "BM_ResolveMediaFile/manual_time",
     "BM_LzoDecompressAndFwrite/manual_time", 0},
    {"flag-byte packer 1 MB / lzo1x_1_compress", "BM_FlagBytePack/1048576/manual_time",
     "BM_Lzo1x1Compress/1048576/manual_time", 0},
    {"flag-byte packer 4 MB / lzo1x_1_compress", "BM_FlagBytePack/4194304/manual_time",
     "BM_Lzo1x1Compress/4194304/manual_time", 0},
})
