// The one pseudo-random generator of the program. Every random decision of the
// match draws from RandSeed, and the seed travels in the snapshot, so peers
// that start from the same seed draw the same numbers. Nothing that differs
// between peers (drawing, sound, UI, tools) may take a number from it.
#pragma once

#include <cstdint>

namespace qx {

// The generator's whole state: one 32-bit seed for the whole program.
extern uint32_t RandSeed;

// Advances RandSeed (seed * 134775813 + 1, mod 2^32) and returns the upper 32
// bits of the unsigned 64-bit product of the new seed and n: 0 .. n-1 for n > 0.
// Random(0) is 0 and still advances the generator.
int32_t Random(int32_t n);

// RandSeed := a value taken from the clock (start-up, record and room set-up).
void RandomizeFromClock();

}  // namespace qx
