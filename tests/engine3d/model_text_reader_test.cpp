// The "QMDA" text model reader, through MeshObject::Load: versions, tokens and comments,
// short and hostile files, and the same render arrays as its binary save.
#include "engine3d/model_text_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine3d/mesh_arrays.h"
#include "engine3d/mesh_normals.h"
#include "engine3d/mesh_object.h"
#include "runtime/core/number_convert.h"
#include "tests/engine3d/mesh_test_support.h"
#include "tests/support/captured_output.h"
#include "tests/support/process_runner.h"

namespace {

// The numbers a text model's tokens read as, taken the plain way: one getc a byte, strtod a token.
std::vector<float> plain_numbers(const std::string& path, int count) {
  std::vector<float> numbers;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return numbers;
  char token[kModelTokenSize] = {};
  bool too_long = false;
  for (int n = 0; n < count; ++n) {
    std::memset(token, 0, sizeof token);
    int32_t length = 0;
    int c;
    while (!too_long && (c = std::getc(file)) != EOF) {
      if (c == '#') {
        while ((c = std::getc(file)) != EOF && c != '\n') {
        }
      } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
        if (length == kModelTokenSize - 1) {
          too_long = true;
          length = 0;
          break;
        }
        token[length++] = static_cast<char>(c);
        continue;
      }
      if (length > 0) break;
    }
    numbers.push_back(length > 0 ? double_to_float(std::strtod(token, nullptr)) : 0.0f);
  }
  std::fclose(file);
  return numbers;
}

// A token of the kinds a model file may hold, hostile ones included.
std::string random_token(std::mt19937& random) {
  auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  auto digits = [&](int n) {
    std::string d;
    for (int i = 0; i < n; ++i) d += static_cast<char>('0' + pick(10));
    return d;
  };
  const char* signs[] = {"", "", "-", "+"};
  const std::string sign = signs[pick(4)];
  switch (pick(13)) {
    case 0: return sign + digits(1 + pick(4));
    case 1: return sign + digits(1 + pick(6)) + "." + digits(pick(7));
    case 2: return sign + "." + digits(1 + pick(25));
    case 3: return sign + digits(1 + pick(20)) + "." + digits(pick(25));
    case 4:
      return sign + digits(1 + pick(3)) + "." + digits(pick(4)) + "eE"[pick(2)] + signs[pick(4)] +
             digits(pick(4));
    case 5: return sign + "9007199254740" + digits(3) + (pick(2) ? "." + digits(pick(3)) : "");
    case 6: {
      const char* words[] = {
          "inf", "nan", "infinity", "0x1p3", "0x1.8", "1.2.3", "12abc",
          "abc", ".",   "+",        "-",     "5.",    "-0",    "00000000000000000000001"};
      return sign + words[pick(14)];
    }
    case 7: return sign + digits(1 + pick(3)) + "\v" + digits(2);
    case 8: return sign + "0." + std::string(pick(30), '0') + digits(1 + pick(5));
    case 9: {
      // Sixteen digits a hair from halfway between two floats, where a second rounding of the
      // double would show in the float.
      const float f = std::ldexp(static_cast<float>(1 + pick(1 << 23)), pick(40) - 50);
      const double half = (static_cast<double>(f) + std::nextafter(f, 2 * f)) / 2;
      char text[64];
      std::snprintf(text, sizeof text, "%.15e", half);
      // d.ddddddddddddddde-XX as digits with the point moved: strtod reads it the same way.
      const int exponent = std::atoi(std::strchr(text, 'e') + 1);
      std::string mantissa = std::string(text, 1) + std::string(text + 2, 15);
      if (pick(2) == 0) mantissa.back() = static_cast<char>('0' + pick(10));
      if (exponent >= 0) return sign + mantissa + "e" + std::to_string(exponent - 15);
      const int point = 15 - exponent;
      if (point > 22) return sign + mantissa + "e" + std::to_string(exponent - 15);
      return sign + "0." + std::string(point - 16, '0') + mantissa;
    }
    default: return sign + digits(pick(3)) + "." + digits(1 + pick(9));
  }
}

// The white textured quad with normals: 4 texture coordinates, one 4-corner polygon, one frame.
const char kQuad[] =
    "QMDA 1.1\n"
    "4  0 0  1 0  1 1  0 1\n"
    "1  255 255 255 4  0 0  1 1  2 2  3 3\n"
    "1  4\n"
    "  0 0 0  0 0 1\n"
    "  2 0 0  0 0 1\n"
    "  2 2 0  0 0 1\n"
    "  0 2 0  0 0 1\n";

class TextModel : public testing::Test {
 protected:
  // Writes text as a model file and loads it; returns what the load printed.
  std::string Load(const std::string& text, int expected_result) {
    write_file(path_, text);
    return stdout_of(
        [&] { EXPECT_EQ(mesh_.Load(path_.c_str(), 0), expected_result) << text.substr(0, 80); });
  }
  std::string ReadError() const { return "# read error\n" + path_ + "\n"; }

  TempFolder dir_;
  std::string path_ = dir_.at("model.txt");
  MeshObjectX mesh_;
};

// The reader takes its file a block at a time and reads plain decimals itself: over files of
// random tokens, separators and comments, several blocks long, with tokens and comments across
// the blocks' ends and tokens at and past the buffer's size, every number reads as the plain
// reading gives it, to the bit.
TEST_F(TextModel, NumbersReadAsAByteAtATimeAndStrtodReadThem) {
  std::mt19937 random(4122);
  auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const char* separators[] = {" ", "  ", "\t", "\n", "\r\n", " \n\t"};
  for (int file = 0; file < 12; ++file) {
    std::string text;
    int tokens = 0;
    const size_t size = file < 4 ? 300 + pick(3000) : 3 * kModelReadSize + pick(kModelReadSize);
    while (text.size() < size) {
      if (pick(20) == 0) {
        // A comment, which ends the token before it, sometimes long.
        text += "#" + std::string(pick(3) == 0 ? pick(3 * kModelReadSize) : pick(40), 'c');
        text += pick(4) == 0 ? "" : "\n";
        continue;
      }
      text += random_token(random);
      ++tokens;
      text += separators[pick(6)];
    }
    // The last files end in a token as long as the buffer holds, and one longer, which stops
    // the reading.
    if (file >= 10) {
      text += std::string(kModelTokenSize - 2, '7') + " ";
      if (file == 11) text += std::string(kModelTokenSize, '8') + " 5 6";
      tokens += 3;
    }
    write_file(path_, text);
    const std::vector<float> expected = plain_numbers(path_, tokens + 4);
    FILE* stream = std::fopen(path_.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    auto reader = std::make_unique<ModelTextReader>();
    for (int n = 0; n < tokens + 4; ++n) {
      const float number = reader->ReadNumber(stream);
      ASSERT_EQ(std::memcmp(&number, &expected[n], sizeof number), 0)
          << "file " << file << ", token " << n << ": " << number << " for " << expected[n];
    }
    std::fclose(stream);
  }
}

TEST_F(TextModel, QuadBecomesAFanOfTwoTriangles) {
  ASSERT_EQ(Load(kQuad, 1), "");
  ASSERT_EQ(mesh_.frames.used, 1);
  const MeshFrame& frame = mesh_.frames[0];
  // One fan marker and four corners, packed; the colour table met the marker first, then the
  // corners' colour as the records keep it.
  ASSERT_EQ(frame.packed_vertices.used, 5);
  ASSERT_EQ(mesh_.colours.used, 2);
  EXPECT_EQ(mesh_.colours[0], GROUP_FAN);
  EXPECT_EQ(mesh_.colours[1], 0xFDFDFDu);
  EXPECT_EQ(mesh_.normals_built, 0);
  EXPECT_EQ(frame.packed_vertices[1].normal_index, 5);
  ASSERT_EQ(mesh_.tex_u.used, 5);
  EXPECT_EQ(mesh_.tex_u[2], 1.0f);
  EXPECT_EQ(mesh_.tex_v[3], 1.0f);

  mesh_.BuildArrays();
  ASSERT_EQ(frame.render_vertices.used, 6);
  const float expected[6][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 0}, {2, 2}, {0, 2}};
  for (int i = 0; i < 6; ++i) {
    // Within one quantisation step (2 / 255).
    EXPECT_NEAR(frame.render_vertices[i].position.x, expected[i][0], 0.008) << i;
    EXPECT_NEAR(frame.render_vertices[i].position.y, expected[i][1], 0.008) << i;
  }
  EXPECT_EQ(frame.render_vertices[2].v, -1.0f);
  EXPECT_EQ(frame.render_vertices[2].red, 253 / 255.0f);
}

TEST_F(TextModel, VersionDecidesNormalsAndTagAndVersionAreChecked) {
  // One triangle of vertices 0, 1, 2 and 18 numbers for them: three a vertex with version 1.0,
  // six (with the normal) with 1.1, where the numbers run out in vertex 2.
  const std::string body = "0 1 255 0 0 3 0 0 1 0 2 0 1 6 0 0 0 1 0 0 0 1 0 0 0 1 0 0 0 0 0 0\n";
  ASSERT_EQ(Load("QMDA 1.0 " + body, 1), "");
  mesh_.BuildArrays();
  const GrowArray<MeshVertex>& r = mesh_.frames[0].render_vertices;
  ASSERT_EQ(r.used, 3);
  EXPECT_NEAR(r[1].position.x, 1.0f, 0.004);
  EXPECT_NEAR(r[2].position.y, 1.0f, 0.004);
  EXPECT_EQ(mesh_.frames[0].packed_vertices[2].normal_index, 0);  // no normal given

  ASSERT_EQ(Load("QMDA 1.1 " + body, 1), "");
  mesh_.BuildArrays();
  const GrowArray<MeshVertex>& r11 = mesh_.frames[0].render_vertices;
  ASSERT_EQ(r11.used, 3);
  EXPECT_NEAR(r11[1].position.y, 1.0f, 0.004);
  EXPECT_EQ(r11[1].position.x, 0.0f);
  EXPECT_EQ(mesh_.frames[0].packed_vertices[1].normal_index,
            mesh_test::table_index_of(Float3{1.0f, 0.0f, 0.0f}));
  EXPECT_EQ(mesh_.frames[0].packed_vertices[2].normal_index, 5);
  EXPECT_EQ(r11[2].position.y, 0.0f);

  for (const char* refused : {"QMDA 1.2 0 0 0", "qmda 1 0 0 0", "QMDAX 1 0 0 0", "",
                              " \n# only a comment\n", "QMDA 1e999 0 0 0"}) {
    EXPECT_EQ(Load(refused, 0), ReadError()) << refused;
    EXPECT_EQ(mesh_.frames.used, 0);
  }
}

TEST_F(TextModel, CommentsEndTokensAndRunToTheEndOfTheirLine) {
  // 12 right before "#"; a comment longer than any line buffer, with numbers past its 511th
  // character; comments between parts and one at the end without a line feed.
  const std::string long_comment = "#" + std::string(600, 'x') + " 7 7 7 7 7 7 7\n";
  const std::string text = "QMDA#tag\n1.1 " + long_comment + "0#no texture coordinates\n" +
                           "1 1 2 3 3 0 0 1 0 2 0 1\t3\r\n" + "12#x\n0 0  0 0 1\n" +
                           "0 0 2 # comment\n 0 0 1\n" + long_comment + "0 12 0 0 0 1 # end";
  ASSERT_EQ(Load(text, 1), "");
  ASSERT_EQ(mesh_.frames.used, 1);
  mesh_.BuildArrays();
  const GrowArray<MeshVertex>& r = mesh_.frames[0].render_vertices;
  ASSERT_EQ(r.used, 3);
  EXPECT_NEAR(r[0].position.x, 12.0f, 0.05);
  EXPECT_NEAR(r[1].position.z, 2.0f, 0.01);
  EXPECT_NEAR(r[2].position.y, 12.0f, 0.05);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(mesh_.frames[0].packed_vertices[k].normal_index, 5);
  // No texture coordinates in the file: 0, 0.
  EXPECT_EQ(r[1].u, 0.0f);
  EXPECT_EQ(r[1].v, 0.0f);
  // Colour 1, 2, 3 is kept by the records as 0, 1, 2 of 253 (0x020100) and drawn as that.
  ASSERT_EQ(mesh_.colours.used, 2);
  EXPECT_EQ(mesh_.colours[1], 0x020100u);
  EXPECT_EQ(r[0].red, 0.0f);
  EXPECT_EQ(r[0].green, 1 / 255.0f);
  EXPECT_EQ(r[0].blue, 2 / 255.0f);
}

TEST_F(TextModel, ShortFilesAndOddTokensReadAsZeros) {
  // The file ends inside the second vertex: its z and the third vertex read as 0.
  ASSERT_EQ(Load("QMDA 1 0 1 0 0 0 3 0 0 1 0 2 0 1 3 5 5 5 7 7", 1), "");
  mesh_.BuildArrays();
  const GrowArray<MeshVertex>& r = mesh_.frames[0].render_vertices;
  ASSERT_EQ(r.used, 3);
  EXPECT_NEAR(r[0].position.x, 5.0f, 0.03);
  EXPECT_NEAR(r[1].position.y, 7.0f, 0.03);
  EXPECT_EQ(r[1].position.z, 0.0f);
  EXPECT_EQ(r[2].position.x, 0.0f);

  // Letters read as 0, digits followed by letters as their digits (also in a token of 1023
  // characters, the most the buffer holds); indices out of range read zeros.
  const std::string long_token = "2" + std::string(1022, 'x');
  ASSERT_EQ(
      Load("QMDA 1 1 0.5 abc 1 0 0 0 4 0 7 1 -3 2 0 99 0 1 3 4x 0 0 1 1 1 " + long_token + " 1 1",
           1),
      "");
  mesh_.BuildArrays();
  const GrowArray<MeshVertex>& odd = mesh_.frames[0].render_vertices;
  ASSERT_EQ(odd.used, 6);
  EXPECT_NEAR(odd[0].position.x, 4.0f, 0.02);
  EXPECT_EQ(odd[0].u, 0.0f);  // texture index 7 of 1
  EXPECT_EQ(odd[1].u, 0.0f);  // texture index -3
  EXPECT_NEAR(odd[2].position.x, 2.0f, 0.02);
  EXPECT_EQ(odd[2].u, 0.5f);
  EXPECT_EQ(odd[2].v, 0.0f);           // "abc"
  EXPECT_EQ(odd[5].position.x, 0.0f);  // vertex index 99
  EXPECT_EQ(odd[5].position.y, 0.0f);
}

TEST_F(TextModel, HostileFilesAreRefusedOrCut) {
  struct Case {
    const char* name;
    std::string text;
  } refused[] = {
      {"NaN coordinate", "QMDA 1 0 1 0 0 0 3 0 0 1 0 2 0 1 3 0 0 0 nan 0 0 0 1 0"},
      {"infinite texture coordinate", "QMDA 1 1 inf 0 0 0"},
      {"huge normal", "QMDA 1.1 0 0 1 1 0 0 0 1e999 0 0"},
      {"token past the buffer",
       "QMDA 1 0 1 0 0 0 3 0 0 1 0 2 0 1 3 " + std::string(1024, '0') + " 0 0 0 1 0 0 0 1 0"},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(Load(c.text, 0), ReadError()) << c.name;
    EXPECT_EQ(mesh_.frames.used, 0) << c.name;
  }

  // Counts far past the file are cut to what the rest of it could hold.
  ASSERT_EQ(Load("QMDA 1 2000000000 1 1", 1), "");
  EXPECT_EQ(mesh_.frames.used, 0);
  write_file(path_, "QMDA 1 0 2147483647 1 2 3 2000000000 0 0 1 1 3000000000 5 1 2000000000 1 2 3");
  ModelTextReader reader;
  stdout_of([&] { ASSERT_EQ(reader.Parse(path_.c_str()), 1); });
  EXPECT_LE(reader.polygons.used, 20);
  ASSERT_GE(reader.polygons.used, 1);
  EXPECT_LE(reader.polygons[0].vertex_indices.used, 20);
  EXPECT_EQ(reader.polygons[0].vertex_indices[2], 2147483647);

  // Few bytes that would make millions of records: many empty polygons times many frames.
  std::string bomb = "QMDA 1 0 3000";
  for (int i = 0; i < 3000; ++i) bomb += " 0 0 0 0";
  bomb += " 1000";
  for (int i = 0; i < 1000; ++i) bomb += " 0";
  EXPECT_EQ(Load(bomb, 0), "# malloc error\n" + path_ + "\n");
  EXPECT_EQ(mesh_.frames.used, 0);
}

// One token as long as the file, 2^31 + 1 bytes without a separator (a sparse file of zeros,
// which costs no disk): refused once the buffer is full, with nothing more read. Counting it in
// 32 bits wrote far before the buffer, so the load runs in a child process, with a guard
// against reading the whole file.
TEST_F(TextModel, TokenLongerThanAnyCountIsRefusedAtTheBuffer) {
  write_file(path_, "");
  ASSERT_EQ(truncate(path_.c_str(), (int64_t{1} << 31) + 1), 0);
  EXPECT_EXIT(
      {
        alarm(30);
        const std::string printed = stdout_of([&] { mesh_.Load(path_.c_str(), 0); });
        std::_Exit(printed == ReadError() && mesh_.frames.used == 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(TextModel, BinarySaveDecodesToTheSameRenderArrays) {
  // Two frames, two colours, a pentagon and a triangle.
  const std::string text =
      "QMDA 1.1\n"
      "3 0 0 1 0 0.5 1\n"
      "2\n"
      "255 0 0 5 0 0 1 1 2 2 3 0 4 1\n"
      "10 20 30 3 4 2 1 1 0 0\n"
      "2\n"
      "5 0 0 0 0 0 1  1 0 0 0 0 1  1 1 0 0 1 0  0.5 1.5 0 1 0 0  0 1 -1 0 0 1\n"
      "5 0 0 1 0 0 1  2 0 1 0 0 1  2 2 1 0 1 0  1 3 1 1 0 0  0 2 0 0 0 1\n";
  ASSERT_EQ(Load(text, 1), "");
  mesh_.BuildArrays();
  const std::string binary = dir_.at("model.qmd");
  ASSERT_EQ(mesh_.Save(binary.c_str()), 1);
  MeshObjectX loaded;
  stdout_of([&] { ASSERT_EQ(loaded.Load(binary.c_str(), 0), 1); });
  loaded.BuildArrays();

  ASSERT_EQ(loaded.frames.used, 2);
  for (int32_t f = 0; f < 2; ++f) {
    const GrowArray<MeshVertex>& a = mesh_.frames[f].render_vertices;
    const GrowArray<MeshVertex>& b = loaded.frames[f].render_vertices;
    ASSERT_EQ(a.used, 12) << f;  // 3 + 1 triangles
    ASSERT_EQ(b.used, a.used) << f;
    for (int32_t i = 0; i < a.used; ++i) mesh_test::expect_same_vertex(a[i], b[i]);
  }
  EXPECT_EQ(loaded.has_colours, 1);
}

}  // namespace
