// Conversions with the exact rounding rules of the engine. Float-to-integer
// conversion saturates at the 32-bit range (NaN gives 0): a plain cast of an
// out-of-range value is undefined behaviour, and hosts do send wild values.
#pragma once

#include <cstdint>

// Truncation toward zero, saturated.
constexpr int32_t truncSaturated(double x) {
    if (!(x == x)) return 0;  // NaN
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(x);
}

// Marks a comparison or sum that the engine's rules do in double precision.
constexpr double toDouble(float x) { return static_cast<double>(x); }

// 126 * v + 1 in float, widened, plus 0.5, truncated: 0 -> 1, 0.5 -> 64, 1 -> 127.
inline int32_t velocityFromValue(float v) {
    float scaled = 126.0f * v + 1.0f;
    return truncSaturated(toDouble(scaled) + 0.5);
}

// 127 * v in float, plus 0.5 in double, truncated: 38/127 -> 38.
inline int32_t noteFromValue(float v) {
    float scaled = 127.0f * v;
    return truncSaturated(toDouble(scaled) + 0.5);
}

// 8 * v + 2 in float, plus 0.5 in double, truncated: 0.06 -> 2, 0.07 -> 3.
inline int32_t cyclesFromValue(float v) {
    float scaled = 8.0f * v + 2.0f;
    return truncSaturated(toDouble(scaled) + 0.5);
}
