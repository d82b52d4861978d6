// The quiet run's trip test on the scaled level, fabs(x * gain) > trip, as a
// test on the raw sample, fabs(x) > limit, so that it joins the other limits on
// the raw sample in one comparison. For a positive gain the correctly rounded
// product never decreases as |x| grows, so the magnitudes that stay at or
// below the trip level form the lower end of the non-negative floats: the
// largest of them is the edge of a test that holds up to it and fails above,
// found over their bit patterns (ordered as their integers).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace quiet_input_limit {

inline bool staysBelowTrip(float magnitude, float gain, float trip) { return !(std::fabs(magnitude * gain) > trip); }

// For a positive finite gain: the largest non-negative float `limit` with
// staysBelowTrip(a, gain, trip) == (a <= limit) for every finite a >= 0; -1
// when not even 0 stays below (a trip level below 0 or NaN). The quotient
// trip / gain lies within a float or two of it: the edge is walked to from
// there one float at a time, and searched by bisection when it is not that
// near.
inline float largestBelowTrip(float gain, float trip) {
    if (!staysBelowTrip(0.0f, gain, trip)) return -1.0f;
    const float guess = trip / gain;
    if (guess >= 0.0f && guess < INFINITY) {
        uint32_t at = std::bit_cast<uint32_t>(guess);
        constexpr int kSteps = 4;
        if (staysBelowTrip(guess, gain, trip)) {
            for (int k = 0; k < kSteps; ++k, ++at)
                if (!staysBelowTrip(std::bit_cast<float>(at + 1), gain, trip)) return std::bit_cast<float>(at);
        } else {
            for (int k = 0; k < kSteps && at > 0; ++k)
                if (staysBelowTrip(std::bit_cast<float>(--at), gain, trip)) return std::bit_cast<float>(at);
        }
    }
    uint32_t lo = 0;                                  // stays below
    uint32_t hi = std::bit_cast<uint32_t>(INFINITY);  // taken as not staying below
    while (hi - lo > 1) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (staysBelowTrip(std::bit_cast<float>(mid), gain, trip))
            lo = mid;
        else
            hi = mid;
    }
    return std::bit_cast<float>(lo);
}

}  // namespace quiet_input_limit
