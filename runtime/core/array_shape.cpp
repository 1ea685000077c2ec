// The shape rules' steps that are not inline (see array_shape.h): the element count rule and
// the error exit of the checks.
#include "runtime/core/array_shape.h"

#include "runtime/core/number.h"
#include "runtime/core/runtime_error.h"

ArrayStorage array_storage(double a, double b, double c, double d) {
  double a1 = below_one(a) ? 0.0 : a;
  double b1 = below_one(b) ? 1.0 : b;
  double c1 = below_one(c) ? 1.0 : c;
  double d1 = below_one(d) ? 1.0 : d;
  ArrayStorage s;
  s.count = to_int64(a1 * b1 * c1 * d1);
  if (s.count < 0) s.count = 0;
  int64_t needed = s.count - s.count % 8;
  s.needed = needed > INT32_MAX - 8 ? -1 : needed + 8;
  return s;
}

void array_error(double code) {
  set_runtime_error(code);
  end_program();
}
