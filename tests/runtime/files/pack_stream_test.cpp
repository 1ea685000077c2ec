// PackStream: the flag-byte stream's exact bytes, the search rules of its packer, LZO1X
// streams, round trips in both modes and damaged or short input.

#include "runtime/files/pack_stream.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes_of(const char* text) {
  return Bytes(text, text + std::char_traits<char>::length(text));
}

Bytes output_of(const PackStream& s) { return Bytes(s.output, s.output + s.output_length); }

std::unique_ptr<PackStream> make_stream(int32_t mode) {
  auto s = std::make_unique<PackStream>();
  s->mode = mode;
  return s;
}

Bytes pack(int32_t mode, const Bytes& in) {
  auto s = make_stream(mode);
  int32_t n = s->Pack(in.data(), static_cast<int32_t>(in.size()));
  EXPECT_EQ(n, s->output_length);
  return output_of(*s);
}

Bytes random_bytes(size_t n, uint32_t seed, int alphabet) {
  std::mt19937 rng(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<uint8_t>(rng() % static_cast<uint32_t>(alphabet));
  return out;
}

// Text-like data with many repeats at all distances.
Bytes repetitive_bytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < n) {
    if (out.size() > 32 && rng() % 3 != 0) {
      size_t back = 1 + rng() % std::min<size_t>(out.size(), 3000);
      size_t len = 1 + rng() % 40;
      size_t from = out.size() - back;
      for (size_t i = 0; i < len && out.size() < n; ++i) out.push_back(out[from + i]);
    } else {
      out.push_back(static_cast<uint8_t>('a' + rng() % 26));
    }
  }
  return out;
}

// One decoded item of a flag-byte stream.
struct Item {
  bool reference;
  int length;     // references
  int distance;   // references
  uint8_t value;  // literals
};

// Splits a flag-byte stream into items, independently of the decoder; stops at the end marker.
std::vector<Item> parse_items(const Bytes& s) {
  std::vector<Item> items;
  size_t at = 0;
  while (at < s.size()) {
    uint8_t flags = s[at++];
    for (int bit = 0; bit < 8 && at < s.size(); ++bit) {
      if (!(flags & (0x80 >> bit))) {
        items.push_back({false, 0, 0, s[at++]});
        continue;
      }
      uint8_t b0 = s[at++];
      if (b0 == 0) return items;
      uint8_t b1 = s[at++];
      items.push_back({true, (b0 & 15) + 2, (b0 >> 4) * 128 + b1, 0});
    }
  }
  ADD_FAILURE() << "no end marker";
  return items;
}

TEST(PackStreamFlagBytes, PacksTheKnownStreams) {
  struct Case {
    const char* what;
    Bytes in;
    Bytes expected;
  };
  Bytes eight_equal(8, 'q');
  Bytes forty_equal(40, 'z');
  // clang-format off
  const Case cases[] = {
      {"two bytes", bytes_of("ab"), {0x20, 'a', 'b', 0x00}},
      {"eight different bytes", bytes_of("abcdefgh"),
       {0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xFF, 0x00}},
      {"eight equal bytes", eight_equal, {0x60, 'q', 0x05, 0x01, 0x00}},
      // A literal and references of 17, 17 and 5 bytes, each one byte back.
      {"forty equal bytes", forty_equal, {0x78, 'z', 0x0F, 0x01, 0x0F, 0x01, 0x03, 0x01, 0x00}},
      {"nine different bytes", bytes_of("abcdefghi"),
       {0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x40, 'i', 0x00}},
      // The last "abc" matches 3 bytes 5 and 10 bytes back: the newer place (distance 5) wins,
      // and the older one does not replace it with a match of the same length.
      {"equal matches, the newest wins", bytes_of("abcdXabcdYabcZ"),
       {0x05, 'a', 'b', 'c', 'd', 'X', 0x02, 5, 'Y', 0x01, 5, 0x40, 'Z', 0x00}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pack(0, c.in), c.expected);
    auto s = make_stream(0);
    EXPECT_EQ(s->Unpack(c.expected.data(), static_cast<int32_t>(c.expected.size())),
              static_cast<int32_t>(c.in.size()));
    EXPECT_EQ(output_of(*s), c.in);
    EXPECT_TRUE(s->unpack_ok);
  }
}

TEST(PackStreamFlagBytes, RepeatTwoHundredBytesBack) {
  Bytes in;
  for (int i = 0; i < 200; ++i) in.push_back(static_cast<uint8_t>(i));
  for (int i = 0; i < 17; ++i) in.push_back(static_cast<uint8_t>(i));
  Bytes expected;
  for (int g = 0; g < 25; ++g) {
    expected.push_back(0x00);
    for (int i = 0; i < 8; ++i) expected.push_back(static_cast<uint8_t>(g * 8 + i));
  }
  // A reference (high nibble 1, length 17, b1 = 72), then the end marker.
  Bytes tail = {0xC0, 0x1F, 72, 0x00};
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(pack(0, in), expected);

  auto s = make_stream(0);
  s->Unpack(expected.data(), static_cast<int32_t>(expected.size()));
  EXPECT_EQ(output_of(*s), in);
}

TEST(PackStreamFlagBytes, ShortInputsGiveNoOutput) {
  auto s = make_stream(0);
  uint8_t one = 'x';
  EXPECT_EQ(s->Pack(&one, 1), 0);
  EXPECT_EQ(s->output, nullptr);
  EXPECT_EQ(s->Pack(&one, 0), 0);
  EXPECT_EQ(s->output_length, 0);
}

TEST(PackStreamFlagBytes, InsertPositionKeepsNewestFirst) {
  auto s = make_stream(0);
  for (auto& bucket : s->chains)
    for (int32_t& place : bucket) place = -1;
  // 'A' (0x41) and 0xC1 share their low six bits, so they share a bucket.
  for (int32_t p = 0; p < 17; ++p) s->InsertPosition(p % 2 ? 0xC1 : 'A', 'B', p);
  const int32_t* bucket = s->chains[(0x41 & 63) * 64 + ('B' & 63)];
  for (int k = 0; k < 16; ++k) EXPECT_EQ(bucket[k], 16 - k);
}

// Sixteen newer places hold two-byte matches only; the one long match lies further back and
// is found by walking the window.
TEST(PackStreamFlagBytes, WalksTheWindowPastAFullBucket) {
  Bytes in = bytes_of("XYabcdefghijklmnopq");  // 19 bytes, the long match at 0
  for (int i = 0; i < 20; ++i) {
    in.push_back('X');
    in.push_back('Y');
    in.push_back(static_cast<uint8_t>('0' + i % 10));
    in.push_back(static_cast<uint8_t>(200 + i));
  }
  int32_t p = static_cast<int32_t>(in.size());
  Bytes again = bytes_of("XYabcdefghijklmno");  // 17 bytes
  in.insert(in.end(), again.begin(), again.end());

  Bytes packed = pack(0, in);
  std::vector<Item> items = parse_items(packed);
  ASSERT_FALSE(items.empty());
  EXPECT_TRUE(items.back().reference);
  EXPECT_EQ(items.back().length, 17);
  EXPECT_EQ(items.back().distance, p);

  auto s = make_stream(0);
  s->Unpack(packed.data(), static_cast<int32_t>(packed.size()));
  EXPECT_EQ(output_of(*s), in);
}

// On text with repeats at every distance no reference reaches past 2047 bytes or before the
// first byte.
TEST(PackStreamFlagBytes, ReferencesStayInsideTheWindow) {
  Bytes in = repetitive_bytes(20000, 7);
  Bytes packed = pack(0, in);
  size_t produced = 0;
  for (const Item& item : parse_items(packed)) {
    if (item.reference) {
      EXPECT_GE(item.length, 3);
      EXPECT_LE(item.length, 17);
      EXPECT_GE(item.distance, 1);
      EXPECT_LE(item.distance, 2047);
      EXPECT_LE(static_cast<size_t>(item.distance), produced);
      produced += static_cast<size_t>(item.length);
    } else {
      ++produced;
    }
  }
  EXPECT_EQ(produced, in.size());
  EXPECT_LT(packed.size(), in.size() / 2);
}

TEST(PackStreamFlagBytes, ReferenceBeforeTheFirstByteReadsZeros) {
  auto s = make_stream(0);
  // Leave non-zero bytes in the window first: a reset must clear it.
  Bytes noise = pack(0, bytes_of("noise bytes"));
  s->Unpack(noise.data(), static_cast<int32_t>(noise.size()));
  const Bytes stream = {0xC0, 0x03, 0x05, 0x00};  // five bytes from five back, end
  EXPECT_EQ(s->Unpack(stream.data(), 4), 5);
  EXPECT_EQ(output_of(*s), Bytes(5, 0));
  // Distances above 2047 (b1 of 128 or more) wrap inside the window.
  const Bytes far = {0x60, 'k', 0xF3, 0xFF, 0x00};
  EXPECT_EQ(s->Unpack(far.data(), 5), 6);
}

TEST(PackStreamFlagBytes, StreamsCutShortStopAtTheirEnd) {
  Bytes in = repetitive_bytes(3000, 11);
  Bytes packed = pack(0, in);
  auto s = make_stream(0);
  for (size_t cut = 0; cut < packed.size(); ++cut) {
    Bytes part(packed.begin(), packed.begin() + static_cast<long>(cut));
    EXPECT_EQ(s->Unpack(part.data(), static_cast<int32_t>(cut)), 0) << cut;
    EXPECT_FALSE(s->unpack_ok);
    ASSERT_LE(static_cast<size_t>(s->output_length), in.size());
    EXPECT_TRUE(std::equal(s->output, s->output + s->output_length, in.begin())) << cut;
  }
}

// FNV-1a over the bytes.
uint64_t digest(const Bytes& b) {
  uint64_t h = 14695981039346656037ull;
  for (uint8_t c : b) h = (h ^ c) * 1099511628211ull;
  return h;
}

TEST(PackStreamGrowth, AppendedBytesSurviveEveryGrowthOfTheBuffer) {
  auto s = make_stream(0);
  for (int round = 0; round < 2; ++round) {
    Bytes want;
    for (int i = 0; i < 9000; ++i) {
      const uint8_t b = static_cast<uint8_t>(i * 37 + 11 + round);
      ASSERT_TRUE(s->AppendByte(b));
      want.push_back(b);
      const int n = i + 1;
      if (n % 1024 <= 1 || n % 1024 == 1023 || n == 9000) {
        ASSERT_EQ(output_of(*s), want) << n;
        // The window holds the newest 2,048 bytes, the next place after the last.
        EXPECT_EQ(s->window_pos, n % PackStream::kWindowSize) << n;
        EXPECT_EQ(s->window[(n - 1) % PackStream::kWindowSize], b) << n;
      }
    }
    s->Reset();
    EXPECT_EQ(s->output, nullptr);
  }
}

// The packer's bytes for inputs whose output passes multiples of 1,024, against the lengths
// and digests of the output that growth in 1,032-byte steps gave, and back through the
// unpacker (which grows the same buffer).
TEST(PackStreamGrowth, PackedBytesAreTheSameAsWithGrowthInSteps) {
  struct Sample {
    Bytes in;
    int32_t length;
    uint64_t digest;
  };
  // clang-format off
  const Sample samples[] = {
      {random_bytes(909, 11, 256), 1024, 1325514176070394485ull},
      {random_bytes(910, 12, 256), 1025, 3796544822692248425ull},
      {random_bytes(911, 13, 256), 1026, 17402578684710682261ull},
      {random_bytes(1821, 14, 256), 2050, 18195735040890681588ull},
      {random_bytes(3641, 15, 256), 4095, 16860701096641877712ull},
      {random_bytes(60000, 16, 256), 67489, 1480696329703715900ull},
      {repetitive_bytes(300000, 17), 73430, 14577250987169179844ull},
      {random_bytes(100000, 18, 5), 46310, 14333460553209313712ull},
  };
  // clang-format on
  auto packer = make_stream(0);
  auto unpacker = make_stream(0);
  for (const Sample& c : samples) {
    SCOPED_TRACE(testing::Message() << "size " << c.in.size());
    const int32_t n = packer->Pack(c.in.data(), static_cast<int32_t>(c.in.size()));
    EXPECT_EQ(n, c.length);
    EXPECT_EQ(digest(output_of(*packer)), c.digest);
    EXPECT_EQ(unpacker->Unpack(packer->output, n), static_cast<int32_t>(c.in.size()));
    EXPECT_EQ(output_of(*unpacker), c.in);
  }
}

TEST(PackStreamRoundTrip, BothModes) {
  // clang-format off
  const Bytes inputs[] = {
      bytes_of("ab"),         random_bytes(1000, 1, 256), random_bytes(70000, 2, 256),
      random_bytes(50000, 3, 4), repetitive_bytes(100000, 4), Bytes(5000, 0),
  };
  // clang-format on
  for (int32_t mode : {1, 0, 2}) {
    auto packer = make_stream(mode);
    auto unpacker = make_stream(mode);
    for (const Bytes& in : inputs) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " size " << in.size());
      int32_t n = packer->Pack(in.data(), static_cast<int32_t>(in.size()));
      ASSERT_GT(n, 0);
      EXPECT_EQ(unpacker->Unpack(packer->output, n), static_cast<int32_t>(in.size()));
      EXPECT_TRUE(unpacker->unpack_ok);
      EXPECT_EQ(output_of(*unpacker), in);
    }
  }
}

TEST(PackStreamLzo, StreamLayout) {
  auto s = make_stream(1);
  uint8_t none = 0;
  EXPECT_EQ(s->Pack(&none, 0), 7);
  EXPECT_EQ(output_of(*s), (Bytes{0, 0, 0, 0, 0x11, 0x00, 0x00}));
  const Bytes empty_stream = output_of(*s);
  EXPECT_EQ(s->Unpack(empty_stream.data(), 7), 0);
  EXPECT_TRUE(s->unpack_ok);
  EXPECT_EQ(s->output_length, 0);

  // The header is the little-endian length; the rest is what LZO1X-1 writes.
  Bytes in = repetitive_bytes(4000, 5);
  Bytes packed = pack(1, in);
  ASSERT_GT(packed.size(), 4u);
  EXPECT_EQ(packed[0] | packed[1] << 8 | packed[2] << 16 | packed[3] << 24, 4000);
  Bytes back(4000);
  lzo_uint back_len = back.size();
  ASSERT_EQ(
      lzo1x_decompress_safe(packed.data() + 4, packed.size() - 4, back.data(), &back_len, nullptr),
      LZO_E_OK);
  EXPECT_EQ(back, in);
}

TEST(PackStreamLzo, DamagedAndShortStreamsGiveZero) {
  Bytes in = repetitive_bytes(6000, 9);
  Bytes packed = pack(1, in);
  auto s = make_stream(1);

  // Announcing fewer bytes than the data holds: stops at the limit.
  Bytes fewer = packed;
  fewer[0] = 0x10;
  fewer[1] = 0x00;
  EXPECT_EQ(s->Unpack(fewer.data(), static_cast<int32_t>(fewer.size())), 0);
  EXPECT_FALSE(s->unpack_ok);
  EXPECT_LE(s->output_length, 0x10);
  EXPECT_TRUE(std::equal(s->output, s->output + s->output_length, in.begin()));

  // Every cut of the stream (and of its header) fails without reading past the cut.
  for (size_t cut = 0; cut < packed.size(); cut += 7) {
    Bytes part(packed.begin(), packed.begin() + static_cast<long>(cut));
    EXPECT_EQ(s->Unpack(part.data(), static_cast<int32_t>(cut)), 0) << cut;
    EXPECT_FALSE(s->unpack_ok);
  }

  // Changed bytes in the middle.
  Bytes damaged = packed;
  for (size_t i = 40; i < 60; ++i) damaged[i] = 0xFF;
  EXPECT_EQ(s->Unpack(damaged.data(), static_cast<int32_t>(damaged.size())), 0);
  EXPECT_FALSE(s->unpack_ok);

  // A header beyond the engine's 32-bit lengths is refused.
  Bytes huge = {0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x00, 0x00};
  EXPECT_EQ(s->Unpack(huge.data(), 7), 0);
  EXPECT_FALSE(s->unpack_ok);
}

}  // namespace
