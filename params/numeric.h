// Conversions with the exact rounding the engine uses. Float-to-integer
// conversion saturates at the 32-bit range (NaN gives 0): a plain cast of an
// out-of-range value is undefined behaviour, and hosts do send wild values.
#pragma once

#include <cmath>
#include <cstdint>

// Truncation toward zero, saturated.
constexpr int32_t truncSaturated(double x) {
    if (!(x == x)) return 0;  // NaN
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(x);
}

// Marks a comparison or sum that the engine does in double precision.
constexpr double toDouble(float x) { return static_cast<double>(x); }

constexpr int32_t clampInt(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Sample rates the time base accepts: a rate that is not a positive finite
// number gives the 44.1 kHz time base, and rates above 10 MHz count as 10 MHz,
// which keeps every duration the engine counts in samples (at most 10 s) far
// inside 32 bits. Every rate an audio interface runs at is used as it is.
constexpr double kFallbackSampleRate = 44100.0;
constexpr double kHighestSampleRate = 10.0e6;

inline double timeBaseFromRate(float rate) {
    double r = static_cast<double>(rate);
    if (!(r > 0.0) || !std::isfinite(r)) r = kFallbackSampleRate;
    if (r > kHighestSampleRate) r = kHighestSampleRate;
    return r / 1000.0;
}

// The largest input magnitude the engine takes as it is: 2^122, about 5e36, far
// beyond any audio. Above it the gain (at most 5), the slope (a difference of
// two samples) and the growth measure (a sum of nine peak rises) could overflow
// to infinity, and an infinite stroke level would hold back every later stroke
// for good; limited to this bound, the loudest stroke has decayed below a drum's
// level within a few seconds.
constexpr float kLargestInput = 0x1p122f;

// An input sample as the engine reads it: infinities and NaN (which no
// microphone makes, but hosts and the plug-ins before this one do send) read as
// silence, and magnitudes beyond kLargestInput are limited to it.
inline float usableInput(float x) {
    if (std::fabs(x) <= kLargestInput) return x;  // every sample a microphone makes: one test
    if (!std::isfinite(x)) return 0.0f;
    return x > 0.0f ? kLargestInput : -kLargestInput;
}
