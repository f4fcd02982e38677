// Integer steps, clamps and percentages shared across the game. All of it is
// on signed 32-bit values and never overflows: sums are taken in 64 bits and
// clamped back into range.
#pragma once

#include <cstdint>

namespace qx {

// Moves v toward 0 by |step| without crossing it; true when v is then 0.
bool StepTowardZero(int32_t& v, int32_t step);

// Steps v by +step toward a target above it (step >= 1), or by a negative step
// toward a target below it, stopping on the target: true once v equals target.
// When the target lies the other way (or step is 0) v is left as it is: false.
bool IncToward(int32_t& v, int32_t target, int32_t step);

// Moves v by step (>= 0) toward target without passing it; nothing when v
// is already there.
void Toward(int32_t& v, int32_t target, int32_t step);

// v clamped into the range between a and b, in whichever order they come.
int32_t ClampInt(int32_t v, int32_t a, int32_t b);

// percent > Random(100): draws from the shared match generator, so only match
// code that runs identically on every peer may call it.
bool RandomChance(int32_t percent);

// v * percent / 100, division toward zero; the product wraps to 32 bits the
// same way on every build. percent 100 gives v unchanged.
int32_t ApplyPercent(int32_t v, int32_t percent);

}  // namespace qx
