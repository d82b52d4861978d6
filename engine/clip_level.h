// The clip lamp's test on the scaled level, double(level / gain) > 0.999, as one
// comparison with a level found once per gain. For a positive gain the float
// division never decreases as the level grows, so the levels that pass form
// the upper end of the floats: the smallest of them is found by bisection over
// the bit patterns of the non-negative floats (ordered as their integers).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/engine_constants.h"
#include "params/numeric.h"

namespace clip_level {

inline bool passesClipTest(float level, float gain) {
    return toDouble(level / gain) > engine_constants::kClipLevel;
}

// The smallest non-negative level that passes for this gain (positive and
// finite), so that for every level >= 0 that is a number:
// passesClipTest(level, gain) == (level >= smallestClipping(gain)).
inline float smallestClipping(float gain) {
    uint32_t lo = 0;                                    // +0 never passes: 0 / gain = 0
    uint32_t hi = std::bit_cast<uint32_t>(INFINITY);  // infinity always does
    while (hi - lo > 1) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (passesClipTest(std::bit_cast<float>(mid), gain))
            hi = mid;
        else
            lo = mid;
    }
    return std::bit_cast<float>(hi);
}

}  // namespace clip_level
