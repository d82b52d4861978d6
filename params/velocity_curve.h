// The velocity curve: a stroke's level through a power curve between a minimum
// and a maximum velocity. Written once, for the note decision, the editor's
// curve view and the renderer's refinement, so that all of them draw and play
// the same mapping. Published with the parameter table.
#pragma once

#include <cmath>
#include <cstdint>

#include "params/numeric.h"

// The curve setting 0..1 as an exponent: 3.333 at 0 (soft strokes very soft),
// 1 at 0.2333 (linear), 0.5556 at the default 0.5, 0.303 at 1.
inline float curveExponent(float curve) {
    const float scaled = 3.0f * curve;
    // The offset is added in double and the sum rounded back before the division.
    const float denominator = static_cast<float>(toDouble(scaled) + 0.3);
    return 1.0f / denominator;
}

// Velocity for level x (0 gives lo, 1 and above gives hi), clamped into [lo, hi].
inline int32_t mapVelocity(float x, int32_t lo, int32_t hi, float curve) {
    const float p = ::powf(x, curveExponent(curve));
    int32_t v = truncSaturated(p * static_cast<float>(hi - lo) + static_cast<float>(lo));
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return v;
}
