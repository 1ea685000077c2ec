// The music file check on files of chosen bytes: where a RIFF/WAVE file's sizes end against the
// file's end, what is not judged, and files that are no regular file.
#include "runtime/sound/music_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/runtime/sound/sound_fixtures.h"

using namespace sound_test;

namespace {

using Bytes = std::vector<uint8_t>;

void append_text(Bytes& b, const char* text) {
  for (; *text != '\0'; ++text) b.push_back(static_cast<uint8_t>(*text));
}

void append_le32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

Bytes chunk(const char* id, uint32_t size, size_t body) {
  Bytes b;
  append_text(b, id);
  append_le32(b, size);
  b.resize(b.size() + body, 0x5a);
  return b;
}

// "RIFF", the RIFF size (the bytes after it, unless given), "WAVE" and the chunks.
Bytes riff(const std::vector<Bytes>& chunks, int64_t riff_size = -1, const char* form = "WAVE") {
  Bytes b;
  append_text(b, "RIFF");
  append_le32(b, 0);
  append_text(b, form);
  for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
  const uint32_t size =
      riff_size >= 0 ? static_cast<uint32_t>(riff_size) : static_cast<uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(size >> (8 * i));
  return b;
}

MusicFileCheck check_file(const std::string& path) {
  FILE* stream = std::fopen(path.c_str(), "rb");
  if (stream == nullptr) return MusicFileCheck::kNoRegularFile;
  const MusicFileCheck result = check_music_file(stream);
  std::fclose(stream);
  return result;
}

TEST(MusicCheck, RiffWaveSizesAgainstTheFileEnd) {
  const std::string dir = make_test_dir();
  const Bytes fmt = chunk("fmt ", 16, 16);
  struct Case {
    const char* what;
    Bytes bytes;
    MusicFileCheck expected;
  };
  const MusicFileCheck fits = MusicFileCheck::kFits;
  const MusicFileCheck past = MusicFileCheck::kPastItsEnd;
  // The whole file: 12 + 24 + 16 = 52 bytes, a RIFF size of 44.
  const Bytes data = chunk("data", 8, 8);
  const Case cases[] = {
      {"a whole file", riff({fmt, data}), fits},
      {"RIFF size one past the end", riff({fmt, data}, 45), past},
      {"RIFF size 0xFFFFFFFF", riff({fmt, data}, 0xFFFFFFFF), past},
      {"data size one past the end", riff({fmt, chunk("data", 9, 8)}), past},
      {"data size 0xFFFFFFFF", riff({fmt, chunk("data", 0xFFFFFFFF, 8)}), past},
      {"a later chunk past the end", riff({fmt, data, chunk("LIST", 5, 4)}), past},
      {"an odd last chunk without its pad byte", riff({fmt, chunk("data", 7, 7)}), fits},
      {"pad byte skipped before the next chunk",
       riff({fmt, chunk("data", 7, 8), chunk("LIST", 2, 2)}), fits},
      {"bytes after the RIFF size", riff({fmt, data}, 36), fits},
      {"a chunk header cut by the RIFF size", riff({fmt, data}, 32), fits},
      {"RIFF size 0", riff({fmt}, 0), fits},
      {"another RIFF form", riff({chunk("data", 0xFFFFFFFF, 8)}, 0xFFFFFFFF, "AVI "), fits},
      {"too short to tell", Bytes{'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0xFF}, fits},
      {"no RIFF file", Bytes{'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, fits},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir + "/m.wav";
    ASSERT_TRUE(write_file(path, c.bytes));
    EXPECT_EQ(check_file(path), c.expected);
  }
  // A folder and a FIFO are no music files (the FIFO opened without waiting, as the command does).
  EXPECT_EQ(check_file(dir), MusicFileCheck::kNoRegularFile);
  const std::string fifo = dir + "/fifo.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  FILE* stream = fdopen(fd, "rb");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(check_music_file(stream), MusicFileCheck::kNoRegularFile);
  std::fclose(stream);
}

}  // namespace
