// A look ahead over quiet samples for the quiet run of the sample loop: where
// the zero crossings lie, up to the first sample that could do more than move
// the slope, the valleys, the half-cycle's peak and the histories. Past such a
// stretch only the last 20 half-cycles are left in the histories, and each
// half-cycle's record depends on its own samples alone (its valleys and its peak
// start afresh at the crossing that opens it), so the run may take up the
// samples again at the crossing that opens the 20th-last of them, and what it
// records from there is what it would have recorded from the start.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace crossing_scan {

// The positions of the crossings found, the last kKept - 1 of them kept (the
// slot after the newest is written at every sample).
struct Crossings {
    static constexpr int32_t kKept = 32;
    int32_t count = 0;
    int32_t ring[kKept];
    // The k-th crossing found (0 for the first), for count - kKept < k < count.
    int32_t at(int32_t k) const { return ring[k & (kKept - 1)]; }
};

// From sample `from` (the samples before it scaled to `prev`, which is not a
// zero) up to `to`: the first sample that is no quiet sample of a noise floor,
// or `to`. Such a sample trips (its raw magnitude is above `limit` or not a
// number), scales to a zero (any silence is left to the full record of its
// half-cycle), or may start a stroke: above `gate`, moving away from zero, and
// `startsStroke(j, s)` (the onset test, which changes nothing, for sample j
// scaled to s). Every other sample has a sign, so a crossing is a change of
// sign from the sample before.
template <class StartsStroke>
inline int32_t scan(const float* channel, int32_t from, int32_t to, float prev, float limit, float gain, float gate,
                    Crossings& found, StartsStroke startsStroke) {
    float p = prev;
    int32_t count = found.count;
    int32_t j = from;
    for (; j < to; ++j) {
        const float x = channel[j];
        if (!(std::fabs(x) <= limit)) break;
        const float s = x * gain;
        const float level = std::fabs(s);
        if (!(level > 0.0f)) break;
        if (level > gate && s * (s - p) > 0.0f && startsStroke(j, s)) break;
        found.ring[count & (Crossings::kKept - 1)] = j;
        count += static_cast<int32_t>((std::bit_cast<uint32_t>(s) ^ std::bit_cast<uint32_t>(p)) >> 31);
        p = s;
    }
    found.count = count;
    return j;
}

}  // namespace crossing_scan
