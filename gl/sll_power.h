// Natural logarithm, exponential and power in `sll` fixed point: the specular tables and spot
// lights raise cosines to a power with these. Each result is defined to the bit.
#pragma once

#include "gl/sll.h"

// e, 1/e, e^0.5 and e^-0.5.
constexpr sll SLL_E = sllRaw(2, 0xB7E15162u);
constexpr sll SLL_INV_E = 0x5E2D58D8;
constexpr sll SLL_E_HALF = sllRaw(1, 0xA61298E1u);
constexpr sll SLL_INV_E_HALF = 0x9B4597E2;

// ln x for x > 0: x scaled into (e^-0.5, e^0.5] by powers of e, then three refinement steps.
// x <= 0 gives the most negative value.
sll sllLog(sll x);
// e^p: e to the nearest integer n by squaring, times a series for the rest in [-0.5, 0.5).
// Results beyond the range saturate at the largest value.
sll sllExp(sll p);
// x^y for x >= 0: 1.0 when y is 0, else 0 when x is 0 (or below), else e^(y ln x).
sll sllPow(sll x, sll y);
