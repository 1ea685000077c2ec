// Runtime errors: the stored code and source line, and the end handler that a failing
// operation calls afterwards.
//
// The codes: 0 normal end, 3 file channel or line file failure, 7 bad channel number, array
// without storage or line index out of range, 8 array used before dimensioning, 9 index out
// of range. The end handler itself belongs to the engine lifecycle and is declared in
// engine_link.h, included here for the operations that call it after storing their error.
#pragma once

#include "runtime/core/engine_link.h"

// Runtime error code; 0 is a normal end.
extern double error_code;
// current_line at the moment error_code was stored.
extern double error_line;
// Source line being run; only set_current_line writes it.
extern double current_line;
// The second value kept by set_current_line.
extern double trace_value;

// error_code := code, error_line := current_line.
void set_runtime_error(double code);

// trace_value := trace, current_line := line.
void set_current_line(double trace, double line);
