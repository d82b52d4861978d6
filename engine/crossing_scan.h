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

#include "engine/simd_lanes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(TAMBORIX_EIGHT_LANES)
#include <immintrin.h>
#endif

namespace crossing_scan {

// The number of set bits of a four-bit mask, without the POPCNT instruction
// of newer processors.
constexpr int32_t bitsOf4(uint32_t m) { return static_cast<int32_t>((0x4332322132212110ull >> (4 * m)) & 15); }

// The same for an eight-bit mask (a group holds at most eight samples): the
// code outside the AVX2 forms is built for processors without POPCNT, where
// std::popcount is a library call. A table: Crossings::at counts group after
// group with it.
inline constexpr auto kBitsOf8 = [] {
    struct {
        uint8_t of[256];
    } t{};
    for (uint32_t m = 0; m < 256; ++m) t.of[m] = static_cast<uint8_t>(bitsOf4(m & 15) + bitsOf4(m >> 4));
    return t;
}();
inline int32_t bitsOf8(uint32_t m) { return kBitsOf8.of[m & 255]; }

// The crossings found, by the group of samples they lie in: each group that
// holds one is kept with its first sample and one bit per sample that is a
// crossing, the last kKept - 1 such groups (the slot after the newest is
// written at every group). Every kept group holds at least one crossing, so
// the last kKept - 1 crossings are always among them.
struct Crossings {
    static constexpr int32_t kKept = 32;
    int32_t count = 0;   // crossings found
    int32_t groups = 0;  // groups with a crossing
    int32_t first[kKept];
    uint32_t lanes[kKept];

    // A group from sample j with the crossings `lanes` (n of them).
    void note(int32_t j, uint32_t mask, int32_t n) { note(j, mask, n, count, groups); }
    // The same with the counts in the caller's registers.
    __attribute__((always_inline)) void note(int32_t j, uint32_t mask, int32_t n, int32_t& found, int32_t& held) {
        first[held & (kKept - 1)] = j;
        lanes[held & (kKept - 1)] = mask;
        held += mask != 0;
        found += n;
    }
    // The k-th crossing found (0 for the first), for count - kKept < k < count.
    int32_t at(int32_t k) const {
        int32_t after = count - 1 - k;  // crossings found after it
        for (int32_t g = groups - 1;; --g) {
            uint32_t m = lanes[g & (kKept - 1)];
            const int32_t here = bitsOf8(m);
            if (after < here) {
                for (int32_t skip = here - 1 - after; skip > 0; --skip) m &= m - 1;
                return first[g & (kKept - 1)] + std::countr_zero(m);
            }
            after -= here;
        }
    }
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
inline bool takes(float x, int32_t j, float& p, float limit, float gain, float gate, Crossings& found,
                  StartsStroke& startsStroke) {
    if (!(std::fabs(x) <= limit)) return false;
    const float s = x * gain;
    const float level = std::fabs(s);
    if (!(level > 0.0f)) return false;
    if (level > gate && s * (s - p) > 0.0f && startsStroke(j, s)) return false;
    const uint32_t crossing = (std::bit_cast<uint32_t>(s) ^ std::bit_cast<uint32_t>(p)) >> 31;
    found.note(j, crossing, static_cast<int32_t>(crossing));
    p = s;
    return true;
}

// The scan one sample at a time: the reference the forms below are held
// against.
template <class StartsStroke>
inline int32_t scanEach(const float* channel, int32_t from, int32_t to, float prev, float limit, float gain,
                        float gate, Crossings& found, StartsStroke startsStroke) {
    float p = prev;
    int32_t j = from;
    while (j < to && takes(channel[j], j, p, limit, gain, gate, found, startsStroke)) ++j;
    return j;
}

// The single steps over a group of n samples from j, with the counts the
// group loop keeps in registers: false where a sample stopped the scan (at j).
template <class StartsStroke>
__attribute__((always_inline)) inline bool takesEach(const float* channel, int32_t& j, int n, float& p, float limit,
                                                     float gain, float gate, Crossings& found, int32_t& count,
                                                     int32_t& groups, StartsStroke& startsStroke) {
    found.count = count;
    found.groups = groups;
    for (int k = 0; k < n; ++k, ++j)
        if (!takes(channel[j], j, p, limit, gain, gate, found, startsStroke)) return false;
    count = found.count;
    groups = found.groups;
    return true;
}

#if defined(__SSE2__)
// Groups of four from j on while j + 4 <= to, with the same float operations
// as the single steps, each exact in its lane; a group in which any sample may
// stop goes through the single steps, which decide where. False where a sample
// stopped the scan (at j); p is the scaled sample before j.
template <class StartsStroke>
__attribute__((always_inline)) inline bool scanFours(const float* channel, int32_t& j, int32_t to, float& p,
                                                     float limit, float gain, float gate, Crossings& found,
                                                     StartsStroke& startsStroke) {
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 limits = _mm_set1_ps(limit), gains = _mm_set1_ps(gain), gates = _mm_set1_ps(gate);
    const __m128 zero = _mm_setzero_ps();
    int32_t count = found.count, groups = found.groups;
    while (j + 4 <= to) {
        const __m128 x = _mm_loadu_ps(channel + j);
        const __m128 s = _mm_mul_ps(x, gains);
        const __m128 level = _mm_and_ps(s, magnitude);
        // The sample before each: p, s0, s1, s2.
        const __m128 before = _mm_move_ss(_mm_shuffle_ps(s, s, _MM_SHUFFLE(2, 1, 0, 0)), _mm_set_ss(p));
        const __m128 inside = _mm_and_ps(_mm_cmple_ps(_mm_and_ps(x, magnitude), limits), _mm_cmpgt_ps(level, zero));
        // Most groups lie wholly at or below the gate; the others are asked
        // whether a sample moves away from zero there.
        if (_mm_movemask_ps(_mm_and_ps(inside, _mm_cmpngt_ps(level, gates))) != 0xf) {
            const __m128 mayStart =
                _mm_and_ps(_mm_cmpgt_ps(level, gates), _mm_cmpgt_ps(_mm_mul_ps(s, _mm_sub_ps(s, before)), zero));
            if (_mm_movemask_ps(_mm_andnot_ps(mayStart, inside)) != 0xf) {
                if (!takesEach(channel, j, 4, p, limit, gain, gate, found, count, groups, startsStroke)) return false;
                continue;
            }
        }
        const uint32_t crossings = static_cast<uint32_t>(_mm_movemask_ps(_mm_xor_ps(s, before)));
        found.note(j, crossings, bitsOf4(crossings), count, groups);
        p = _mm_cvtss_f32(_mm_shuffle_ps(s, s, _MM_SHUFFLE(3, 3, 3, 3)));
        j += 4;
    }
    found.count = count;
    found.groups = groups;
    return true;
}

// Four samples at a time, the rest one at a time.
template <class StartsStroke>
inline int32_t scanSse2(const float* channel, int32_t from, int32_t to, float prev, float limit, float gain,
                        float gate, Crossings& found, StartsStroke startsStroke) {
    float p = prev;
    int32_t j = from;
    if (!scanFours(channel, j, to, p, limit, gain, gate, found, startsStroke)) return j;
    return scanEach(channel, j, to, p, limit, gain, gate, found, startsStroke);
}
#endif

#if defined(TAMBORIX_EIGHT_LANES)
// Eight samples at a time (AVX2, only where simd_lanes::eightLanes()), with the
// same float operations as the single steps, then at most one group of four
// and the rest one at a time. Past the first group the sample before each is
// the channel's own, scaled again (the same product), in place of a shuffle
// of the group before.
template <class StartsStroke>
__attribute__((target("avx2,popcnt"))) int32_t scanAvx2(const float* channel, int32_t from, int32_t to, float prev,
                                                         float limit, float gain, float gate, Crossings& found,
                                                         StartsStroke startsStroke) {
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256 limits = _mm256_set1_ps(limit), gains = _mm256_set1_ps(gain), gates = _mm256_set1_ps(gate);
    const __m256 zero = _mm256_setzero_ps();
    int32_t count = found.count, groups = found.groups;
    int32_t j = from;
    float q = prev;  // the scaled sample before j
    const int32_t lastGroup = to - 8;  // the last sample a group of eight may start at
    if (j <= lastGroup) {
        __m256 s = _mm256_mul_ps(_mm256_loadu_ps(channel + j), gains);
        // The sample before each: prev, s0, ..., s6.
        __m256 before = _mm256_blend_ps(_mm256_permutevar8x32_ps(s, _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6)),
                                        _mm256_set1_ps(prev), 1);
        for (;;) {
            const __m256 x = _mm256_loadu_ps(channel + j);
            const __m256 level = _mm256_and_ps(s, magnitude);
            const __m256 inside = _mm256_and_ps(_mm256_cmp_ps(_mm256_and_ps(x, magnitude), limits, _CMP_LE_OQ),
                                                _mm256_cmp_ps(level, zero, _CMP_GT_OQ));
            bool single = false;
            if (_mm256_movemask_ps(_mm256_and_ps(inside, _mm256_cmp_ps(level, gates, _CMP_NGT_UQ))) != 0xff) {
                const __m256 mayStart = _mm256_and_ps(
                    _mm256_cmp_ps(level, gates, _CMP_GT_OQ),
                    _mm256_cmp_ps(_mm256_mul_ps(s, _mm256_sub_ps(s, before)), zero, _CMP_GT_OQ));
                single = _mm256_movemask_ps(_mm256_andnot_ps(mayStart, inside)) != 0xff;
            }
            if (single) {
                float p = _mm256_cvtss_f32(before);
                if (!takesEach(channel, j, 8, p, limit, gain, gate, found, count, groups, startsStroke)) return j;
            } else {
                const uint32_t crossings = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_xor_ps(s, before)));
                found.note(j, crossings, std::popcount(crossings), count, groups);
                j += 8;
            }
            if (j > lastGroup) break;
            s = _mm256_mul_ps(_mm256_loadu_ps(channel + j), gains);
            before = _mm256_mul_ps(_mm256_loadu_ps(channel + j - 1), gains);
        }
        q = channel[j - 1] * gain;
    }
    found.count = count;
    found.groups = groups;
    if (!scanFours(channel, j, to, q, limit, gain, gate, found, startsStroke)) return j;
    return scanEach(channel, j, to, q, limit, gain, gate, found, startsStroke);
}
#endif

// The widest form this machine runs.
template <class StartsStroke>
inline int32_t scan(const float* channel, int32_t from, int32_t to, float prev, float limit, float gain, float gate,
                    Crossings& found, StartsStroke startsStroke) {
#if defined(TAMBORIX_EIGHT_LANES)
    if (simd_lanes::eightLanes())
        return scanAvx2(channel, from, to, prev, limit, gain, gate, found, startsStroke);
#endif
#if defined(__SSE2__)
    return scanSse2(channel, from, to, prev, limit, gain, gate, found, startsStroke);
#else
    return scanEach(channel, from, to, prev, limit, gain, gate, found, startsStroke);
#endif
}

}  // namespace crossing_scan
