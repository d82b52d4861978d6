#include "decision/velocity.h"

#include <cmath>

#include "params/numeric.h"

float curveExponent(float curve) {
    const float scaled = 3.0f * curve;
    // The offset is added in double and the sum rounded back before the division.
    const float denominator = static_cast<float>(toDouble(scaled) + 0.3);
    return 1.0f / denominator;
}

int32_t mapVelocity(float x, int32_t lo, int32_t hi, float curve) {
    const float p = ::powf(x, curveExponent(curve));
    int32_t v = truncSaturated(p * static_cast<float>(hi - lo) + static_cast<float>(lo));
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return v;
}
