// The language's maths commands: trigonometry in degrees, powers and roots, absolute value,
// integer remainder and the rectangle-overlap test. All take and return doubles.
#pragma once

// Radians to degrees; a fixed constant of the language, not computed from pi.
constexpr double kDegreeFactor = 57.2957795;

// sin, cos and tan of an angle in degrees.
double cmd_sin(double degrees);
double cmd_cos(double degrees);
double cmd_tan(double degrees);
// asin in degrees: 90 from 1 up, -90 from -1 down.
double cmd_asin(double x);
// acos in degrees: 0 from 1 up, 180 from -1 down.
double cmd_acos(double x);
// atan2(y, x) in degrees.
double cmd_atan2(double y, double x);
// a to the power b.
double cmd_pow(double a, double b);
// Square root.
double cmd_sqrt(double x);
// x with its sign cleared when x < 0 (negative zero stays).
double cmd_abs(double x);
// (integer part of a) % (integer part of b), the sign of a; 0 when the divisor is 0 or -1.
double cmd_int_mod(double a, double b);
// 1.0 when the rectangles (position, size; sizes may be negative) overlap or touch, else 0.0.
double cmd_box_collision(double x1, double y1, double w1, double h1, double x2, double y2,
                         double w2, double h2);
