// The nearest-normal search: the cell lists as their definition builds them, and the search's
// answers against the plain search over the whole table for the table's own entries, random
// directions, directions tied between entries and directions on cell edges, and for vectors
// of any length.
//
// When the built lists differ from the table, the test writes the table's source as it should
// be into mesh_normal_cells.cpp in its working folder.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine3d/mesh_normal_cells.h"
#include "engine3d/mesh_normals.h"

namespace {

using CellList = std::array<uint8_t, kMeshNormalCellPlaces>;

// The plain search: every entry in order, d = |(n - t) . n| in single precision, the later of
// equal distances, the first exact 0 ends it.
int plain_nearest(const Float3& n) {
  float best = 10000.0f;
  int best_index = 0;
  for (int j = 0; j < kMeshNormalCount; ++j) {
    const Float3& t = MESH_NORMALS[j];
    const float d = std::fabs((n.x - t.x) * n.x + (n.y - t.y) * n.y + (n.z - t.z) * n.z);
    if (d <= best) {
      best = d;
      best_index = j;
      if (d == 0.0f) break;
    }
  }
  return best_index;
}

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The unit direction of face f through the point (u, v) of the face's plane.
void face_direction(int face, double u, double v, double* d) {
  const int axis = face / 2;
  const int other[3][2] = {{1, 2}, {0, 2}, {0, 1}};
  d[axis] = face % 2 == 0 ? 1.0 : -1.0;
  d[other[axis][0]] = u;
  d[other[axis][1]] = v;
  const double length = std::sqrt(dot(d, d));
  for (int i = 0; i < 3; ++i) d[i] /= length;
}

// The lists by their definition. A direction d that a cell takes has its ratios within the
// cell's square widened by 1e-5 (room for the rounding of the ratios) and lies within the angle
// rho of the square's centre direction c (rho reaches a corner). For an entry t at the angle
// theta from c, t . d lies between |t| cos(theta + rho) and |t| cos(max(theta - rho, 0)); with
// r = |n| in its band, |(n - t) . n| / r = |r - t . d| lies between L_t and U_t, and an entry is
// listed when L_t <= min U + margin.
std::vector<CellList> build_cells() {
  const double r0 = std::sqrt(1.0 - kMeshNormalCellBand), r1 = std::sqrt(1.0 + kMeshNormalCellBand);
  const double widen = 1e-5, slack = 1e-9, step = 2.0 / kMeshNormalCellSide;
  std::vector<CellList> cells;
  for (int face = 0; face < 6; ++face) {
    for (int column = 0; column < kMeshNormalCellSide; ++column) {
      for (int row = 0; row < kMeshNormalCellSide; ++row) {
        const double u0 = -1.0 + column * step - widen, u1 = -1.0 + (column + 1) * step + widen;
        const double v0 = -1.0 + row * step - widen, v1 = -1.0 + (row + 1) * step + widen;
        double c[3], corner[3];
        face_direction(face, (u0 + u1) / 2, (v0 + v1) / 2, c);
        double cos_rho = 1.0;
        for (double u : {u0, u1}) {
          for (double v : {v0, v1}) {
            face_direction(face, u, v, corner);
            cos_rho = std::min(cos_rho, dot(c, corner));
          }
        }
        cos_rho -= slack;
        const double sin_rho = std::sqrt(std::max(0.0, 1.0 - cos_rho * cos_rho));
        double low[kMeshNormalCount], high[kMeshNormalCount], lowest_high = 1e9;
        for (int j = 0; j < kMeshNormalCount; ++j) {
          const double t[3] = {MESH_NORMALS[j].x, MESH_NORMALS[j].y, MESH_NORMALS[j].z};
          const double length = std::sqrt(dot(t, t));
          const double cos_theta = dot(t, c) / length;
          const double sin_theta = std::sqrt(std::max(0.0, 1.0 - cos_theta * cos_theta));
          const double most = cos_theta >= cos_rho ? 1.0 : cos_theta * cos_rho + sin_theta * sin_rho;
          const double least =
              cos_theta <= -cos_rho ? -1.0 : cos_theta * cos_rho - sin_theta * sin_rho;
          const double a = least * length - slack, b = most * length + slack;
          low[j] = std::max({0.0, a - r1, r0 - b});
          high[j] = std::max(r1 - a, b - r0);
          lowest_high = std::min(lowest_high, high[j]);
        }
        CellList list;
        list.fill(kMeshNormalCellNone);
        int used = 0;
        for (int j = 0; j < kMeshNormalCount; ++j) {
          if (low[j] > lowest_high + kMeshNormalCellMargin) continue;
          if (used == kMeshNormalCellPlaces) {
            ADD_FAILURE() << "cell " << cells.size() << " needs more than "
                          << kMeshNormalCellPlaces << " places";
            break;
          }
          list[used++] = static_cast<uint8_t>(j);
        }
        cells.push_back(list);
      }
    }
  }
  return cells;
}

// The source of the cell table for the lists.
std::string cells_source(const std::vector<CellList>& cells) {
  std::string s =
      "// The lists of the nearest-normal search's cells (see mesh_normal_cells.h), four cells a\n"
      "// line. Generated by tests/engine3d/mesh_normals_test.cpp; data only: do not edit by hand.\n"
      "#include \"engine3d/mesh_normal_cells.h\"\n\n"
      "const uint8_t MESH_NORMAL_CELLS[kMeshNormalCellCount][kMeshNormalCellPlaces] = {\n";
  char line[160];
  for (size_t c = 0; c < cells.size(); c += 4) {
    std::string text = "   ";
    for (size_t k = c; k < c + 4 && k < cells.size(); ++k) {
      text += " {";
      for (int q = 0; q < kMeshNormalCellPlaces; ++q) {
        text += std::to_string(cells[k][q]);
        if (q + 1 < kMeshNormalCellPlaces) text += ", ";
      }
      text += "},";
    }
    std::snprintf(line, sizeof line, "  // %zu\n", c);
    s += text + line;
  }
  return s + "};\n";
}

bool same_answer(const Float3& n, std::string* report) {
  const int want = plain_nearest(n), got = nearest_mesh_normal(n);
  if (want == got) return true;
  char text[200];
  std::snprintf(text, sizeof text, "(%.9g, %.9g, %.9g): plain search %d, nearest_mesh_normal %d",
                n.x, n.y, n.z, want, got);
  *report = text;
  return false;
}

// Checks every vector; reports the first few that differ.
void expect_same_answers(const std::vector<Float3>& vectors, const char* what) {
  int wrong = 0;
  std::string report;
  for (const Float3& n : vectors) {
    if (!same_answer(n, &report) && ++wrong <= 5) ADD_FAILURE() << what << " " << report;
  }
  EXPECT_EQ(wrong, 0) << what << ", of " << vectors.size();
}

// The vector and its neighbours one and two units in the last place away in each component.
void add_with_neighbours(const Float3& n, std::vector<Float3>* out) {
  out->push_back(n);
  for (int axis = 0; axis < 3; ++axis) {
    for (float toward : {-std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::infinity()}) {
      Float3 m = n;
      float* c = axis == 0 ? &m.x : axis == 1 ? &m.y : &m.z;
      *c = std::nextafter(*c, toward);
      out->push_back(m);
      *c = std::nextafter(*c, toward);
      out->push_back(m);
    }
  }
}

Float3 sum(const Float3& a, const Float3& b, float wa = 1.0f, float wb = 1.0f) {
  return Float3{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z};
}

}  // namespace

TEST(MeshNormalCells, TableHoldsTheListsTheirDefinitionGives) {
  const std::vector<CellList> built = build_cells();
  ASSERT_EQ(static_cast<int32_t>(built.size()), kMeshNormalCellCount);
  int differing = 0;
  for (int32_t c = 0; c < kMeshNormalCellCount; ++c) {
    if (std::memcmp(built[c].data(), MESH_NORMAL_CELLS[c], kMeshNormalCellPlaces) != 0) ++differing;
    // Every list holds an entry, in index order.
    EXPECT_NE(MESH_NORMAL_CELLS[c][0], kMeshNormalCellNone) << c;
    for (int q = 1; q < kMeshNormalCellPlaces && MESH_NORMAL_CELLS[c][q] != kMeshNormalCellNone; ++q)
      EXPECT_GT(MESH_NORMAL_CELLS[c][q], MESH_NORMAL_CELLS[c][q - 1]) << c;
  }
  if (differing != 0) {
    const std::string source = cells_source(built);
    if (std::FILE* f = std::fopen("mesh_normal_cells.cpp", "w")) {
      std::fputs(source.c_str(), f);
      std::fclose(f);
    }
    ADD_FAILURE() << differing << " cells differ; the table as built is in mesh_normal_cells.cpp "
                  << "of the test's working folder";
  }
}

TEST(MeshNormalCells, CellsFollowTheLargestComponentAndTheRatios) {
  EXPECT_EQ(mesh_normal_cell(Float3{1, 0, 0}), 0 * 256 + 8 * 16 + 8);
  EXPECT_EQ(mesh_normal_cell(Float3{-1, 0, 0}), 1 * 256 + 8 * 16 + 8);
  EXPECT_EQ(mesh_normal_cell(Float3{0, -1, 0}), 3 * 256 + 8 * 16 + 8);
  EXPECT_EQ(mesh_normal_cell(Float3{0.1f, 0.2f, 1}), 4 * 256 + 8 * 16 + 9);
  // Equal components go to x before y before z; a ratio of 1 stays in the last square.
  EXPECT_EQ(mesh_normal_cell(Float3{0.5f, 0.5f, 0.5f}), 0 * 256 + 15 * 16 + 15);
  EXPECT_EQ(mesh_normal_cell(Float3{-0.5f, -0.5f, 0.5f}), 1 * 256 + 0 * 16 + 15);
  EXPECT_EQ(mesh_normal_cell(Float3{0.2f, -0.5f, 0.5f}), 3 * 256 + 11 * 16 + 15);
}

TEST(MeshNormals, SearchAgreesWithThePlainSearchOnTheTableAndItsTies) {
  std::vector<Float3> entries, ties;
  for (int i = 0; i < kMeshNormalCount; ++i) {
    add_with_neighbours(MESH_NORMALS[i], &entries);
    add_with_neighbours(mesh_normalise(MESH_NORMALS[i]), &entries);
  }
  expect_same_answers(entries, "table entries");
  // Directions halfway between two near entries and at the centre of three: the places where
  // distances tie or nearly tie, and where the later entry takes a tie.
  for (int i = 0; i < kMeshNormalCount; ++i) {
    const Float3& a = MESH_NORMALS[i];
    for (int j = i + 1; j < kMeshNormalCount; ++j) {
      const Float3& b = MESH_NORMALS[j];
      if (a.x * b.x + a.y * b.y + a.z * b.z < 0.8f) continue;
      add_with_neighbours(mesh_normalise(sum(a, b)), &ties);
      for (int k = j + 1; k < kMeshNormalCount; ++k) {
        const Float3& c = MESH_NORMALS[k];
        if (a.x * c.x + a.y * c.y + a.z * c.z < 0.8f || b.x * c.x + b.y * c.y + b.z * c.z < 0.8f)
          continue;
        ties.push_back(mesh_normalise(sum(sum(a, b), c)));
      }
    }
  }
  expect_same_answers(ties, "tie-making directions");
}

TEST(MeshNormals, SearchAgreesWithThePlainSearchOnRandomDirectionsAndCellEdges) {
  std::mt19937 rng(20240611);
  std::normal_distribution<float> gauss(0.0f, 1.0f);
  std::vector<Float3> random;
  for (int i = 0; i < 60000; ++i) random.push_back(mesh_normalise(Float3{gauss(rng), gauss(rng), gauss(rng)}));
  expect_same_answers(random, "random directions");
  // Unit vectors near the limits of the length band, either side of them.
  std::vector<Float3> lengths;
  for (int i = 0; i < 3000; ++i) {
    const Float3 d = random[i];
    for (float scale : {0.99995f, 0.999955f, 1.000045f, 1.00005f, 0.9999f, 1.0001f, 0.5f, 2.0f})
      lengths.push_back(Float3{d.x * scale, d.y * scale, d.z * scale});
  }
  expect_same_answers(lengths, "directions of other lengths");
  // Directions on the edges between cells, where the rounded ratio may land on either side.
  std::vector<Float3> edges;
  std::uniform_real_distribution<float> any(-1.0f, 1.0f);
  for (int e = 0; e <= kMeshNormalCellSide; ++e) {
    const float edge = -1.0f + 2.0f * static_cast<float>(e) / kMeshNormalCellSide;
    for (int i = 0; i < 40; ++i) {
      const float other = any(rng);
      for (const Float3& v : {Float3{1, edge, other}, Float3{-1, other, edge}, Float3{edge, 1, other},
                              Float3{other, edge, -1}, Float3{edge, other, 1}})
        add_with_neighbours(mesh_normalise(v), &edges);
    }
  }
  expect_same_answers(edges, "cell edges");
}

TEST(MeshNormals, VectorsOfAnyLengthGetThePlainSearchsAnswer) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<Float3> odd = {{0, 0, 0},      {1e-4f, 0, 0},   {-3e-5f, 2e-5f, 1e-5f},
                             {1e-20f, 0, 0}, {3, 4, 12},      {1e30f, -1e30f, 1e30f},
                             {inf, 0, 0},    {nan, 0.5f, 0},  {0.3f, 0.4f, 0.5f}};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> any(-2.0f, 2.0f);
  for (int i = 0; i < 3000; ++i) odd.push_back(Float3{any(rng), any(rng), any(rng)});
  expect_same_answers(odd, "vectors of any length");
}
