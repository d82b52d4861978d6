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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// One sample of the scan: false where it stops.
template <class StartsStroke>
inline bool takes(float x, int32_t j, float& p, float limit, float gain, float gate, int32_t& count, int32_t* ring,
                  StartsStroke& startsStroke) {
    if (!(std::fabs(x) <= limit)) return false;
    const float s = x * gain;
    const float level = std::fabs(s);
    if (!(level > 0.0f)) return false;
    if (level > gate && s * (s - p) > 0.0f && startsStroke(j, s)) return false;
    ring[count & (Crossings::kKept - 1)] = j;
    count += static_cast<int32_t>((std::bit_cast<uint32_t>(s) ^ std::bit_cast<uint32_t>(p)) >> 31);
    p = s;
    return true;
}

// The scan one sample at a time: the reference the four-at-a-time form below
// is held against.
template <class StartsStroke>
inline int32_t scanEach(const float* channel, int32_t from, int32_t to, float prev, float limit, float gain,
                        float gate, Crossings& found, StartsStroke startsStroke) {
    float p = prev;
    int32_t count = found.count;
    int32_t j = from;
    while (j < to && takes(channel[j], j, p, limit, gain, gate, count, found.ring, startsStroke)) ++j;
    found.count = count;
    return j;
}

template <class StartsStroke>
inline int32_t scan(const float* channel, int32_t from, int32_t to, float prev, float limit, float gain, float gate,
                    Crossings& found, StartsStroke startsStroke) {
#if defined(__SSE2__)
    // Four samples at a time with the same float operations, each exact in
    // its lane; a group in which any sample may stop goes through the single
    // steps, which decide where.
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 limits = _mm_set1_ps(limit), gains = _mm_set1_ps(gain), gates = _mm_set1_ps(gate);
    const __m128 zero = _mm_setzero_ps();
    float p = prev;
    int32_t count = found.count;
    int32_t j = from;
    while (j + 4 <= to) {
        const __m128 x = _mm_loadu_ps(channel + j);
        const __m128 s = _mm_mul_ps(x, gains);
        const __m128 level = _mm_and_ps(s, magnitude);
        // The sample before each: p, s0, s1, s2.
        const __m128 before = _mm_move_ss(_mm_shuffle_ps(s, s, _MM_SHUFFLE(2, 1, 0, 0)), _mm_set_ss(p));
        const __m128 inside = _mm_and_ps(_mm_cmple_ps(_mm_and_ps(x, magnitude), limits), _mm_cmpgt_ps(level, zero));
        const __m128 mayStart =
            _mm_and_ps(_mm_cmpgt_ps(level, gates), _mm_cmpgt_ps(_mm_mul_ps(s, _mm_sub_ps(s, before)), zero));
        if (_mm_movemask_ps(_mm_andnot_ps(mayStart, inside)) != 0xf) {
            for (int k = 0; k < 4; ++k, ++j) {
                if (!takes(channel[j], j, p, limit, gain, gate, count, found.ring, startsStroke)) {
                    found.count = count;
                    return j;
                }
            }
            continue;
        }
        for (unsigned crossings = static_cast<unsigned>(_mm_movemask_ps(_mm_xor_ps(s, before))); crossings != 0;
             crossings &= crossings - 1) {
            found.ring[count & (Crossings::kKept - 1)] = j + std::countr_zero(crossings);
            ++count;
        }
        p = _mm_cvtss_f32(_mm_shuffle_ps(s, s, _MM_SHUFFLE(3, 3, 3, 3)));
        j += 4;
    }
    for (; j < to; ++j)
        if (!takes(channel[j], j, p, limit, gain, gate, count, found.ring, startsStroke)) break;
    found.count = count;
    return j;
#else
    return scanEach(channel, from, to, prev, limit, gain, gate, found, startsStroke);
#endif
}

}  // namespace crossing_scan
