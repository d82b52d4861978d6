/*
 * Raises the level to a power set by the curve, scales it to lo through hi, truncates and clamps
 * the result.
 */
#include "tools/render/refine/velocity_curve.h"

#include <cmath>

int32_t mapVelocity(float level, int32_t lo, int32_t hi, float curve) {
    const float exponent = 1.0f / static_cast<float>(static_cast<double>(curve * 3.0f) + 0.3);
    const float p = std::pow(level, exponent);
    int32_t v = static_cast<int32_t>(std::trunc(p * static_cast<float>(hi - lo) + static_cast<float>(lo)));
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return v;
}
