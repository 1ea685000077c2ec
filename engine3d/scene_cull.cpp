// The draw cull of the 3D scene (see scene_cull.h). Tests are made in double with a small
// margin, so that rounding never hides a sphere that touches the volume; a sphere or volume
// that is not a number is kept.
#include "engine3d/scene_cull.h"

#include <cmath>

namespace {

// Relative slack of every comparison.
constexpr double kMargin = 1e-5;

double length3(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

}  // namespace

ViewCull make_view_cull(float fov, float view_cone, float tangent, float aspect, float near) {
  ViewCull cull;
  cull.ready = 1;
  const double corner = std::sqrt(1.0 + static_cast<double>(aspect) * aspect);
  if (fov > 0.0f) {
    const double frustum = static_cast<double>(tangent) * corner;
    const double cone = std::fabs(static_cast<double>(view_cone));
    cull.cone_tangent = static_cast<float>(cone > frustum ? cone : frustum);
  } else {
    cull.ortho = 1;
    cull.ortho_radius =
        static_cast<float>(std::fabs(static_cast<double>(near) * tangent * 100.0) * corner);
  }
  return cull;
}

Sphere transform_sphere(const float m[16], Sphere s) {
  const Float3 c = s.centre;
  Sphere out;
  out.centre = Float3{m[0] * c.x + m[4] * c.y + m[8] * c.z + m[12],
                      m[1] * c.x + m[5] * c.y + m[9] * c.z + m[13],
                      m[2] * c.x + m[6] * c.y + m[10] * c.z + m[14]};
  // The largest stretch of the 3 x 3 part A is the root of the largest eigenvalue of A^T A,
  // which no row sum of |A^T A| falls below.
  double largest = 0.0;
  for (int i = 0; i < 3; ++i) {
    double row = 0.0;
    for (int j = 0; j < 3; ++j) {
      double dot = 0.0;
      for (int k = 0; k < 3; ++k) {
        dot += static_cast<double>(m[4 * i + k]) * static_cast<double>(m[4 * j + k]);
      }
      row += std::fabs(dot);
    }
    if (row > largest) largest = row;
  }
  out.radius = static_cast<float>(std::fabs(static_cast<double>(s.radius)) * std::sqrt(largest) *
                                  (1.0 + kMargin));
  return out;
}

Sphere enclose_spheres(Sphere a, Sphere b) {
  const double mx = (static_cast<double>(a.centre.x) + b.centre.x) / 2.0;
  const double my = (static_cast<double>(a.centre.y) + b.centre.y) / 2.0;
  const double mz = (static_cast<double>(a.centre.z) + b.centre.z) / 2.0;
  const double ra =
      length3(a.centre.x - mx, a.centre.y - my, a.centre.z - mz) + std::fabs(a.radius);
  const double rb =
      length3(b.centre.x - mx, b.centre.y - my, b.centre.z - mz) + std::fabs(b.radius);
  Sphere out;
  out.centre = Float3{static_cast<float>(mx), static_cast<float>(my), static_cast<float>(mz)};
  out.radius = static_cast<float>((ra > rb ? ra : rb) * (1.0 + kMargin));
  return out;
}

bool sphere_in_view(const ViewCull& cull, Sphere eye) {
  if (cull.ready == 0) return true;
  const double depth = -static_cast<double>(eye.centre.z);
  const double aside = std::sqrt(static_cast<double>(eye.centre.x) * eye.centre.x +
                                 static_cast<double>(eye.centre.y) * eye.centre.y);
  const double r = std::fabs(static_cast<double>(eye.radius));
  const double slack = kMargin * (std::fabs(depth) + aside + r) + 1e-6;
  // Written as "not outside", so that a value that is not a number keeps the sphere.
  if (cull.ortho != 0) return !(aside >= static_cast<double>(cull.ortho_radius) + r + slack);

  // Beyond this the cone is the half-space ahead of the eye to within rounding.
  double k = cull.cone_tangent;
  if (!(k < 1e6)) k = 1e6;
  if (depth > 0.0 && aside <= k * depth) return true;
  // Distance from the centre to the cone, in the plane of the axis and the centre: to the
  // cone's edge line while the centre's foot on it lies ahead of the eye, else to the eye.
  const double cosine = 1.0 / std::sqrt(1.0 + k * k);
  const double sine = k * cosine;
  const double along = depth * cosine + aside * sine;
  const double distance = along > 0.0 ? aside * cosine - depth * sine : length3(depth, aside, 0.0);
  return !(distance >= r + slack);
}
