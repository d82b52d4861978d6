// The velocity curve: a stroke's level through a power curve between a minimum
// and a maximum velocity. Pure functions, shared by the note decision and the
// editor's curve view so that both draw and play the same mapping.
#pragma once

#include <cstdint>

// The curve setting 0..1 as an exponent: 3.333 at 0 (soft strokes very soft),
// 1 at 0.2333 (linear), 0.5556 at the default 0.5, 0.303 at 1.
float curveExponent(float curve);

// Velocity for level x (0 gives lo, 1 and above gives hi), clamped into [lo, hi].
int32_t mapVelocity(float x, int32_t lo, int32_t hi, float curve);
