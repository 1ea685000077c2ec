// Random numbers: the 32-bit ISAAC generator with a 256-word state, one module-level context
// that engine start seeds once, and the random-integer command.
#pragma once

#include <cstdint>

// The generator's state, fields in the engine's order.
struct IsaacContext {
  // Set to 256 by seeding; nothing else reads it.
  int32_t count;
  // The last generated block.
  uint32_t results[256];
  // The internal state.
  uint32_t memory[256];
  // Accumulator, last result and counter.
  uint32_t a, b, c;
};

// The one context; all zero before seeding.
extern IsaacContext isaac_context;

// Initialises the context from seed (adding the current results block); returns the first
// new result.
uint32_t isaac_seed(uint32_t seed);

// Produces the next block of 256 results; returns results[0].
uint32_t isaac_generate();

// A random integer from 0 to n inclusive; every call generates a full block. Negative n gives 0;
// a bound whose n + 1 wraps to 0 gives the random word itself.
double cmd_random_int(double n);
