// The music file check on files of chosen bytes: where a RIFF/WAVE file's sizes end against the
// file's end, what is not judged, files that are no regular file, and the mixer loader's walk of
// files whose sizes fit: its format and data searches and the conversion of the format.
#include "runtime/sound/sound_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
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

// A "fmt " chunk of PCM with these fields, cut to or filled with zeros to size bytes, and its
// pad byte.
Bytes pcm(uint32_t channels, uint32_t rate, uint32_t bits, uint32_t size = 16) {
  Bytes b;
  append_text(b, "fmt ");
  append_le32(b, size);
  append_le32(b, 1 | channels << 16);
  append_le32(b, rate);
  append_le32(b, rate * 4);
  append_le32(b, 4 | bits << 16);
  b.resize(8 + size + (size & 1), 0);
  return b;
}

SoundFileCheck check_file(const std::string& path, SoundUse use = SoundUse::kMusic) {
  FILE* stream = std::fopen(path.c_str(), "rb");
  if (stream == nullptr) return SoundFileCheck::kNoRegularFile;
  const SoundFileCheck result = check_sound_file(stream, use);
  std::fclose(stream);
  return result;
}

SoundFileCheck check_music(const std::string& path, MusicDecoder decoder) {
  FILE* stream = std::fopen(path.c_str(), "rb");
  if (stream == nullptr) return SoundFileCheck::kNoRegularFile;
  const SoundFileCheck result = check_music_file(stream, decoder);
  std::fclose(stream);
  return result;
}

Bytes replaced(Bytes bytes, size_t at, size_t count, const char* text) {
  bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
              bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), text, text + std::strlen(text));
  return bytes;
}

TEST(MusicCheck, RiffWaveSizesAgainstTheFileEnd) {
  const std::string dir = make_test_dir();
  const Bytes fmt = chunk("fmt ", 16, 16);
  struct Case {
    const char* what;
    Bytes bytes;
    SoundFileCheck expected;
  };
  const SoundFileCheck fits = SoundFileCheck::kFits;
  const SoundFileCheck past = SoundFileCheck::kPastItsEnd;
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
  EXPECT_EQ(check_file(dir), SoundFileCheck::kNoRegularFile);
  const std::string fifo = dir + "/fifo.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  FILE* stream = fdopen(fd, "rb");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(check_sound_file(stream, SoundUse::kMusic), SoundFileCheck::kNoRegularFile);
  std::fclose(stream);
}

constexpr SoundFileCheck kFits = SoundFileCheck::kFits;
constexpr SoundFileCheck kBreaks = SoundFileCheck::kBreaksTheMixer;

Bytes cut_to(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// The loader walks from byte 12 to the file's end without pad bytes: a format chunk first (after
// "fact" and "LIST" chunks), then a chunk id "data".
TEST(MusicCheck, LoadersWalkOfFilesWhoseSizesFit) {
  const Bytes fmt = pcm(2, 44100, 16);
  // Long enough that chunk headers misread after a pad byte still fit in the file.
  const Bytes data = chunk("data", 5000, 5000);
  const Bytes odd_list = chunk("LIST", 5, 6);  // with its pad byte
  Bytes cut_data = riff({fmt});
  append_text(cut_data, "data");
  struct Case {
    const char* what;
    Bytes bytes;
    SoundFileCheck expected;
  };
  const Case cases[] = {
      {"a whole file", riff({fmt, data}), kFits},
      {"no format chunk", riff({data}), kBreaks},
      {"data before the format", riff({data, fmt}), kBreaks},
      {"another chunk before the format", riff({chunk("JUNK", 4, 4), fmt, data}), kBreaks},
      {"fact and LIST chunks before the format",
       riff({chunk("fact", 4, 4), chunk("LIST", 4, 4), fmt, data}), kFits},
      {"an odd chunk before the format, padded", riff({odd_list, fmt, data}), kBreaks},
      {"an empty chunk before the format", riff({chunk("JUNK", 0, 0), fmt, data}), kFits},
      {"a format of 15 bytes", riff({pcm(2, 44100, 16, 15), data}), kBreaks},
      {"a format of 14 bytes", riff({pcm(2, 44100, 16, 14), data}), kBreaks},
      {"an empty format", riff({pcm(2, 44100, 16, 0), data}), kFits},
      {"a format of 18 bytes", riff({pcm(2, 44100, 16, 18), data}), kFits},
      {"a format of 17 bytes, padded", riff({pcm(2, 44100, 16, 17), data}), kBreaks},
      {"no data chunk", riff({fmt}), kBreaks},
      {"no data chunk, a LIST after the format", riff({fmt, chunk("LIST", 4, 4)}), kBreaks},
      {"a chunk between format and data", riff({fmt, chunk("LIST", 4, 4), data}), kFits},
      {"an odd chunk between format and data, padded", riff({fmt, odd_list, data}), kBreaks},
      {"a data id cut from its size", cut_data, kBreaks},
      {"no data chunk, not PCM", riff({chunk("fmt ", 16, 16)}), kFits},
      {"no data chunk, 24-bit PCM", riff({pcm(2, 44100, 24)}), kFits},
  };
  const std::string path = make_test_dir() + "/m.wav";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(write_file(path, c.bytes));
    EXPECT_EQ(check_file(path), c.expected);
  }
}

// The format's channels and rate against the conversion to 44100 Hz stereo, at the edges where
// its steps reach 10.
TEST(MusicCheck, FormatsTheConversionTakes) {
  const Bytes data = chunk("data", 8, 8);
  struct Format {
    uint32_t channels, rate, bits;
    SoundFileCheck expected;
  };
  const Format formats[] = {
      {0, 44100, 16, kBreaks},
      {0x100, 44100, 16, kBreaks},
      {0x4400, 44100, 8, kBreaks},
      {0x4401, 44100, 16, kFits},
      {3, 0, 16, kFits},
      {255, 1, 8, kFits},
      {6, 44100, 16, kFits},
      {2, 0, 16, kBreaks},
      {2, 43, 16, kBreaks},
      {2, 44, 16, kFits},
      {2, 45158399, 16, kFits},
      {2, 45158400, 16, kBreaks},
      {1, 345, 8, kBreaks},
      {1, 346, 8, kFits},
      {1, 5644799, 8, kFits},
      {1, 5644800, 8, kBreaks},
      {128, 22050, 8, kFits},
      {128, 11025, 8, kBreaks},
      {2, 0x80000000u, 16, kBreaks},
      {2, 0xFFFFFFFFu, 16, kFits},
  };
  const std::string path = make_test_dir() + "/m.wav";
  for (const Format& f : formats) {
    SCOPED_TRACE(testing::Message()
                 << f.channels << " channels, " << f.rate << " Hz, " << f.bits << " bits");
    ASSERT_TRUE(write_file(path, riff({pcm(f.channels, f.rate, f.bits), data})));
    EXPECT_EQ(check_file(path), f.expected);
  }
}

// The loaders read chunk headers (and an AIFF file's sound-data offset and block size) where the
// file says they are: where the file's end cuts them before the loader has what it looks for,
// it would read bytes it never got. Trailing bytes after that are harmless. The AIFF music
// loader takes no pad bytes, its sound-effect loader does.
TEST(SoundCheck, ChunksTheFileEndCutsBeforeTheLoaderIsDone) {
  const Bytes fmt = pcm(2, 44100, 16);
  Bytes format_id_only = riff({});
  append_text(format_id_only, "fmt ");
  Bytes data_id_only = riff({fmt});
  append_text(data_id_only, "data");
  Bytes trailing = riff({fmt, chunk("data", 8, 8)});
  trailing.push_back('L');
  trailing.push_back('I');
  const Bytes aiff = aiff_file(44100, 2, 16, 100);  // COMM at 12, SSND at 38, data from 54
  auto cut = [](Bytes b, size_t size) {
    b.resize(size);
    return b;
  };
  Bytes aiff_odd_chunk(aiff.begin(), aiff.begin() + 12);
  append_text(aiff_odd_chunk, "JUNK");
  aiff_odd_chunk.insert(aiff_odd_chunk.end(), {0, 0, 0, 3, 'a', 'b', 'c', 0});
  aiff_odd_chunk.insert(aiff_odd_chunk.end(), aiff.begin() + 12, aiff.end());
  Bytes aiff_trailing = aiff;
  aiff_trailing.insert(aiff_trailing.end(), {'a', 'b', 'c'});
  struct Case {
    const char* what;
    Bytes bytes;
    SoundFileCheck music;
    SoundFileCheck effect;
  };
  const Case cases[] = {
      {"a format id without its size", format_id_only, kBreaks, kBreaks},
      {"a data id without its size", data_id_only, kBreaks, kBreaks},
      {"two bytes after the data", trailing, kFits, kFits},
      {"AIFF cut in the SSND chunk's header", cut(aiff, 42), kBreaks, kBreaks},
      {"AIFF cut in the SSND chunk's offset", cut(aiff, 48), kBreaks, kBreaks},
      {"AIFF cut in the sound data", cut(aiff, 60), kFits, kFits},
      {"AIFF cut before the SSND chunk", cut(aiff, 38), kBreaks, kBreaks},
      {"AIFF with bytes after its chunks", aiff_trailing, kFits, kFits},
      {"AIFF with an odd chunk and its pad byte first", aiff_odd_chunk, kBreaks, kFits},
      {"a whole AIFF file", aiff, kFits, kFits},
  };
  const std::string path = make_test_dir() + "/m.snd";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(write_file(path, c.bytes));
    EXPECT_EQ(check_file(path, SoundUse::kMusic), c.music);
    EXPECT_EQ(check_file(path, SoundUse::kEffect), c.effect);
  }
}

// Forms only the sound-effect loaders take, and the fields by which SDL's own WAV loader and its
// ADPCM decoders, the 8SVX walk and the Creative Voice loader would read what they never got,
// divide by zero or overrun the conversion.
TEST(SoundCheck, SoundEffectLoadersTheirOwnWay) {
  const Bytes wav_1hz = riff({pcm(1, 1, 16), chunk("data", 4, 4)});
  const Bytes wav_22k = riff({pcm(2, 22050, 16), chunk("data", 400, 400)});
  const Bytes aiff_5hz = aiff_file(5, 1, 16, 4);
  auto voice_extended = [](uint16_t time_constant, uint8_t mode, int64_t size = -1) {
    return voice_block(
        8, {static_cast<uint8_t>(time_constant), static_cast<uint8_t>(time_constant >> 8), 0, mode},
        size);
  };
  auto voice_sound = [](uint8_t code) {
    Bytes contents = {code, 0};
    contents.resize(402, 0x80);
    return voice_block(1, contents);
  };
  auto voice_typed = [](uint32_t rate, uint8_t channels) {
    Bytes contents(12 + 400, 0x80);
    for (int i = 0; i < 4; ++i) contents[i] = static_cast<uint8_t>(rate >> (8 * i));
    contents[4] = 8;
    contents[5] = channels;
    return voice_block(9, contents);
  };
  const Bytes silence = voice_block(3, {100, 0, 10});
  const Bytes marker = voice_block(4, {0, 0}, 0);
  Bytes svx_cut_header = svx_file(8000, 100);
  svx_cut_header.resize(12 + 8 + 10);
  struct Case {
    const char* what;
    Bytes bytes;
    SoundFileCheck expected;
  };
  const Case cases[] = {
      {"RIFF/WAVE at 22050 Hz", wav_22k, kFits},
      {"\"RIFFWAVE\" at 1 Hz", replaced(wav_1hz, 4, 4, ""), kBreaks},
      {"\"WAVEWAVE\" at 1 Hz", replaced(wav_1hz, 0, 8, "WAVE"), kBreaks},
      {"\"RIFFWAVE\" at 22050 Hz", replaced(wav_22k, 4, 4, ""), kFits},
      {"a format of 2 bytes", riff({pcm(1, 1, 16, 2), chunk("data", 4, 4)}), kBreaks},
      {"a format cut by the file's end", cut_to(riff({pcm(2, 1, 16, 40)}, 4), 30), kFits},
      {"MS ADPCM", adpcm_wav_file(2, 2, 1024), kFits},
      {"MS ADPCM of block align 0", adpcm_wav_file(2, 2, 0), kBreaks},
      {"IMA ADPCM", adpcm_wav_file(0x11, 1, 1024), kFits},
      {"IMA ADPCM of block align 0", adpcm_wav_file(0x11, 1, 0), kBreaks},
      {"\"FORMFFIA\" at 5 Hz", replaced(aiff_5hz, 4, 8, "FFIA"), kBreaks},
      {"8SVX at 8000 Hz", svx_file(8000, 100), kFits},
      {"8SVX at 100 Hz", svx_file(100, 100), kBreaks},
      {"8SVX at 1 Hz", svx_file(1, 100), kBreaks},
      {"8SVX cut in its VHDR", svx_cut_header, kBreaks},
      {"8SVX cut before its BODY", cut_to(svx_file(8000, 100), 44), kBreaks},
      {"fewer than 12 bytes", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V'}, kBreaks},
      {"Voice: a sound block", voice_file_of({voice_sound(156)}), kFits},
      {"Voice: extended stereo, then a sound block",
       voice_file_of({voice_extended(54000, 1), voice_sound(0)}), kFits},
      {"Voice: extended mono first", voice_file_of({voice_extended(54000, 0), voice_sound(0)}),
       kBreaks},
      {"Voice: extended mono after a sound block",
       voice_file_of({voice_sound(156), voice_extended(156, 0), voice_sound(0)}), kFits},
      {"Voice: extended mono that says it is empty",
       voice_file_of({voice_extended(54000, 0, 0), voice_sound(0)}), kBreaks},
      {"Voice: extended mono after a marker of no size",
       voice_file_of({marker, voice_extended(54000, 0), voice_sound(0)}), kBreaks},
      {"Voice: silence first", voice_file_of({silence, voice_sound(10)}), kBreaks},
      {"Voice: silence of another rate after a rate of 256",
       voice_file_of({voice_typed(256, 2), silence}), kBreaks},
      {"Voice: typed at 1 Hz", voice_file_of({voice_typed(1, 1)}), kBreaks},
      {"Voice: typed at 8000 Hz", voice_file_of({voice_typed(8000, 1)}), kFits},
      {"Voice: sound at 22 kHz, then extended stereo at 64 MHz",
       voice_file_of({voice_typed(65534, 2), voice_extended(65534, 1), voice_sound(0)}), kBreaks},
  };
  const std::string path = make_test_dir() + "/s.snd";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(write_file(path, c.bytes));
    EXPECT_EQ(check_file(path, SoundUse::kEffect), c.expected);
  }
}

// Music is held against the decoder the mixer plays it with: the one its name gives, which finds
// an Ogg or FLAC stream behind other bytes, else the one its first bytes give. Every logical Ogg
// stream counts, and a FLAC file's STREAMINFO; music plays FLAC frames that differ from it.
TEST(SoundCheck, MusicForTheDecoderItGoesTo) {
  const Bytes flac_1hz = flac_file(1, 2, 100, 100);
  Bytes junk(100, 'j');
  Bytes junk_flac = junk;
  junk_flac.insert(junk_flac.end(), flac_1hz.begin(), flac_1hz.end());
  Bytes flipped = flac_file(44100, 2, 2048, 256);
  flipped[1067 / 8] ^= static_cast<uint8_t>(1u << (1067 % 8));
  struct Case {
    const char* what;
    Bytes bytes;
    MusicDecoder decoder;
    SoundFileCheck expected;
  };
  std::vector<Case> cases = {
      {"FLAC at 1 Hz", flac_1hz, MusicDecoder::kByContent, kBreaks},
      {"FLAC at 1 Hz behind other bytes, as FLAC", junk_flac, MusicDecoder::kFlac, kBreaks},
      {"FLAC at 1 Hz behind other bytes, by its content", junk_flac, MusicDecoder::kByContent,
       kFits},
      {"FLAC with a frame unlike its STREAMINFO", flipped, MusicDecoder::kFlac, kFits},
      {"a RIFF/WAVE file at 1 Hz, as Ogg", riff({pcm(2, 1, 16), chunk("data", 8, 8)}),
       MusicDecoder::kOggVorbis, kFits},
      {"a RIFF/WAVE file at 1 Hz, as wave", riff({pcm(2, 1, 16), chunk("data", 8, 8)}),
       MusicDecoder::kWave, kBreaks},
      {"8 bytes of RIFF, as wave", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0}, MusicDecoder::kWave,
       kBreaks},
      {"8 bytes of RIFF, by its content", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0},
       MusicDecoder::kByContent, kFits},
      {"an AIFF file at 1 Hz, as MP3", aiff_file(1, 2, 16, 4), MusicDecoder::kOwnRate, kFits},
  };
  const Bytes ogg_1hz = ogg_vorbis_file(0.1, 1, 1);
  if (!ogg_1hz.empty()) {
    const Bytes ogg = ogg_vorbis_file(0.1, 2);
    Bytes junk_ogg = junk;
    junk_ogg.insert(junk_ogg.end(), ogg_1hz.begin(), ogg_1hz.end());
    Bytes chained = ogg;
    const Bytes second = ogg_vorbis_file(0.1, 1, 1, 2);
    chained.insert(chained.end(), second.begin(), second.end());
    cases.push_back({"Ogg", ogg, MusicDecoder::kByContent, kFits});
    cases.push_back({"Ogg at 1 Hz behind another stream", with_foreign_ogg_stream(ogg_1hz),
                     MusicDecoder::kByContent, kBreaks});
    cases.push_back({"Ogg behind another stream", with_foreign_ogg_stream(ogg),
                     MusicDecoder::kByContent, kFits});
    cases.push_back(
        {"Ogg at 1 Hz behind other bytes, as Ogg", junk_ogg, MusicDecoder::kOggVorbis, kBreaks});
    cases.push_back(
        {"Ogg, then a second stream at 1 Hz", chained, MusicDecoder::kOggVorbis, kBreaks});
  }
  const std::string path = make_test_dir() + "/m.snd";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.bytes.empty());
    ASSERT_TRUE(write_file(path, c.bytes));
    EXPECT_EQ(check_music(path, c.decoder), c.expected);
  }
  // Every logical Ogg stream counts for sound effects too.
  if (!ogg_1hz.empty()) {
    ASSERT_TRUE(write_file(path, with_foreign_ogg_stream(ogg_1hz)));
    EXPECT_EQ(check_file(path, SoundUse::kEffect), kBreaks);
  }
}

}  // namespace
