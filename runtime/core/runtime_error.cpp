// Runtime error state.
#include "runtime/core/runtime_error.h"

double error_code = 0.0;
double error_line = 0.0;
double current_line = 0.0;
double trace_value = 0.0;

// error_line takes whatever set_current_line last stored, so the line must be set before the
// error.
void set_runtime_error(double code) {
  error_code = code;
  error_line = current_line;
}

void set_current_line(double trace, double line) {
  trace_value = trace;
  current_line = line;
}
