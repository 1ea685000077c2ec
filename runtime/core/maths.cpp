// Maths commands of the language.
#include "runtime/core/maths.h"

#include <cmath>

#include "runtime/core/number.h"

// Dividing by kDegreeFactor turns degrees into radians, so 90 becomes about 1.5708 and cmd_sin(90)
// gives about 1.
double cmd_sin(double degrees) { return std::sin(degrees / kDegreeFactor); }

double cmd_cos(double degrees) { return std::cos(degrees / kDegreeFactor); }

double cmd_tan(double degrees) { return std::tan(degrees / kDegreeFactor); }

double cmd_asin(double x) {
  // std::asin has no result outside -1 to 1, so inputs there are clamped to the end angles first:
  // 1.5 gives 90 and -2 gives -90.
  if (x >= 1.0) return 90.0;
  if (x <= -1.0) return -90.0;
  return std::asin(x) * kDegreeFactor;
}

double cmd_acos(double x) {
  // acos is clamped the same way: 2 gives 0 and -3 gives 180.
  if (x >= 1.0) return 0.0;
  if (x <= -1.0) return 180.0;
  return std::acos(x) * kDegreeFactor;
}

double cmd_atan2(double y, double x) { return std::atan2(y, x) * kDegreeFactor; }

double cmd_pow(double a, double b) { return std::pow(a, b); }

double cmd_sqrt(double x) { return std::sqrt(x); }

double cmd_abs(double x) { return x < 0.0 ? -x : x; }

double cmd_int_mod(double a, double b) {
  // Both operands are truncated and saturated by to_int32, so 7.9 % -2.5 becomes 7 % -2 = 1, and
  // -7 % 2 gives -1.
  int32_t divisor = to_int32(b);
  // -1 would overflow for the smallest dividend; every remainder by -1 is 0 anyway.
  if (divisor == 0 || divisor == -1) return 0.0;
  return to_int32(a) % divisor;
}

double cmd_box_collision(double x1, double y1, double w1, double h1, double x2, double y2,
                         double w2, double h2) {
  // A negative width puts the box left of x1: x1 = 10 with w1 = -4 spans 6 to 10.
  double left1 = w1 < 0.0 ? x1 + w1 : x1, right1 = w1 < 0.0 ? x1 : x1 + w1;
  double left2 = w2 < 0.0 ? x2 + w2 : x2, right2 = w2 < 0.0 ? x2 : x2 + w2;
  double left = left1 > left2 ? left1 : left2;
  double right = right1 < right2 ? right1 : right2;
  // The boxes share x only if the larger left edge is not past the smaller right edge, so edges
  // that just touch still count.
  if (left > right) return 0.0;
  double top1 = h1 < 0.0 ? y1 + h1 : y1, bottom1 = h1 < 0.0 ? y1 : y1 + h1;
  double top2 = h2 < 0.0 ? y2 + h2 : y2, bottom2 = h2 < 0.0 ? y2 : y2 + h2;
  double top = top1 > top2 ? top1 : top2;
  double bottom = bottom1 < bottom2 ? bottom1 : bottom2;
  return truth(top <= bottom);
}
