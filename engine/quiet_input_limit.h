// The quiet run's trip test on the scaled level, fabs(x * gain) > trip, as a
// test on the raw sample, fabs(x) > limit, so that it joins the other limits on
// the raw sample in one comparison. For a positive gain the correctly rounded
// product never decreases as |x| grows, so the magnitudes that stay at or
// below the trip level form the lower end of the non-negative floats: the
// largest of them is found by bisection over their bit patterns (ordered as
// their integers), as the clip level is.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace quiet_input_limit {

inline bool staysBelowTrip(float magnitude, float gain, float trip) { return !(std::fabs(magnitude * gain) > trip); }

// For a positive finite gain: the largest non-negative float `limit` with
// staysBelowTrip(a, gain, trip) == (a <= limit) for every finite a >= 0; -1
// when not even 0 stays below (a trip level below 0 or NaN).
inline float largestBelowTrip(float gain, float trip) {
    if (!staysBelowTrip(0.0f, gain, trip)) return -1.0f;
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
