// The records of a stretch the quiet run's look-ahead has already proven quiet
// (engine/crossing_scan.h): no sample trips, none is a zero, none may start a
// stroke. Of the quiet run's steps only the half-cycles' own are left: the
// slope and the valleys, the crossings' records and the running peak. These
// are taken here straight from the samples, without the tests the scan has
// already made, and leave the running half-cycle (its valleys in the
// detector's slots, its peak, where it began) as the quiet run's loop would.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/detector.h"
#include "engine/history.h"
#include "engine/lobe_record.h"
#include "engine/pending_lobes.h"

namespace scanned_half_cycles {

// The quiet run's hot state of the running half-cycle.
struct Running {
    float prev;        // the sample before the stretch, scaled (not a zero)
    float prevSlope;   // and its slope from the one before
    float peak;
    int32_t peakIndex;  // the sample of the newest peak, where newPeak
    bool newPeak;
    int64_t origin;  // the crossing sample that opened the running half-cycle
};

// One sample at a time with the quiet run's own steps: the reference the form
// below is held against.
inline void recordEach(Detector& d, const float* channel, int32_t from, int32_t to, float gain, Running& r,
                       PendingLobes& pending) {
    for (int32_t j = from; j < to; ++j) {
        const float s = channel[j] * gain;
        const float level = std::fabs(s);
        const float sl = s - r.prev;
        if ((sl * r.prevSlope < 0.0f) & (sl * s > 0.0f)) {
            shiftOlder(d.valleyPos);
            shiftOlder(d.valleyLevel);
            d.valleyPos[0] = static_cast<int32_t>(j - r.origin);
            d.valleyLevel[0] = level;
        }
        if ((std::min(r.prev, s) <= 0.0f) & (std::max(r.prev, s) >= 0.0f)) {
            pending.append(d.takeLobe<false>(static_cast<int32_t>(j - r.origin), r.peak), r.peak);
            if (pending.full()) pending.moveInto(d.halfCycleLengths, d.halfCyclePeaks);
            r.origin = j;
            r.peak = 0.0f;
        }
        if (level > r.peak) {
            r.peak = level;
            r.peakIndex = j;
            r.newPeak = true;
        }
        r.prev = s;
        r.prevSlope = sl;
    }
}

// The same records without a branch on the valleys: every sample's position
// and level go into a ring of the newest valleys, and only a valley moves its
// end on. A crossing is a change of sign (no sample is a zero); at each one the
// lobe is read from the half-cycle's five newest valleys in the ring with the
// slots' own rules (engine/lobe_record.h), and only at the end do the running
// half-cycle's valleys go into the detector's slots, newest first, as the
// shifts one per valley would have left them.
inline void record(Detector& d, const float* channel, int32_t from, int32_t to, float gain, Running& r,
                   PendingLobes& pending) {
    constexpr uint32_t kRing = 8, kSlots = 5;
    static_assert(std::extent_v<decltype(Detector::valleyPos)> == kSlots);
    int32_t ringPos[kRing];
    float ringLevel[kRing];
    // The slots as they are, oldest first: the shifts push them out as they
    // would push out the slots.
    uint32_t end = 0;
    for (int k = kSlots - 1; k >= 0; --k, ++end) {
        ringPos[end] = d.valleyPos[k];
        ringLevel[end] = d.valleyLevel[k];
    }
    uint32_t begin = 0;  // the running half-cycle's valleys: [begin, end)
    auto intoSlots = [&] {
        const uint32_t count = std::min(end - begin, kSlots);
        for (uint32_t k = 0; k < kSlots; ++k) {
            const uint32_t at = (end - 1 - k) & (kRing - 1);
            d.valleyPos[k] = k < count ? ringPos[at] : 0;
            d.valleyLevel[k] = k < count ? ringLevel[at] : 0.0f;
        }
    };
    float prev = r.prev, prevSlope = r.prevSlope, peak = r.peak;
    int32_t peakIndex = r.peakIndex;
    bool newPeak = r.newPeak;
    int64_t origin = r.origin;
    // Sample j, its level, whether it is a valley and whether a crossing.
    auto take = [&](int32_t j, float level, bool valley, bool crossing) __attribute__((always_inline)) {
        ringPos[end & (kRing - 1)] = static_cast<int32_t>(j - origin);
        ringLevel[end & (kRing - 1)] = level;
        end += valley;
        if (crossing) {
            // The lobe from the ring, as takeLobe finds it in the slots.
            const uint32_t count = end - begin;
            auto posAt = [&](int k) {
                return static_cast<uint32_t>(k) < count ? ringPos[(end - 1 - k) & (kRing - 1)] : 0;
            };
            auto levelAt = [&](int k) {
                return static_cast<uint32_t>(k) < count ? ringLevel[(end - 1 - k) & (kRing - 1)] : 0.0f;
            };
            const int32_t n = static_cast<int32_t>(j - origin);
            const int32_t start = lobe_record::valleyStart(n, peak, posAt, levelAt);
            pending.append(lobe_record::lobeLength(lobe_record::valleyEnd(n, peak, start, posAt, levelAt), start), peak);
            if (pending.full()) pending.moveInto(d.halfCycleLengths, d.halfCyclePeaks);
            begin = end;
            origin = j;
            peak = 0.0f;
        }
        const bool up = level > peak;
        peak = up ? level : peak;
        peakIndex = up ? j : peakIndex;
        newPeak |= up;
    };
    int32_t j = from;
#if defined(__SSE2__)
    // Four samples at a time with the same float operations, each exact in its
    // lane; a group without a crossing records its valleys and moves the peak
    // (to the first of its highest levels, where that is above it), the others
    // go through the steps lane by lane.
    const __m128 gains = _mm_set1_ps(gain);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 zero = _mm_setzero_ps();
    for (; j + 4 <= to; j += 4) {
        const __m128 s = _mm_mul_ps(_mm_loadu_ps(channel + j), gains);
        const __m128 before = _mm_move_ss(_mm_shuffle_ps(s, s, _MM_SHUFFLE(2, 1, 0, 0)), _mm_set_ss(prev));
        const __m128 sl = _mm_sub_ps(s, before);
        const __m128 slBefore = _mm_move_ss(_mm_shuffle_ps(sl, sl, _MM_SHUFFLE(2, 1, 0, 0)), _mm_set_ss(prevSlope));
        const __m128 level = _mm_and_ps(s, magnitude);
        const unsigned valleys = static_cast<unsigned>(_mm_movemask_ps(
            _mm_and_ps(_mm_cmplt_ps(_mm_mul_ps(sl, slBefore), zero), _mm_cmpgt_ps(_mm_mul_ps(sl, s), zero))));
        const unsigned crossings = static_cast<unsigned>(_mm_movemask_ps(_mm_xor_ps(s, before)));
        if (crossings == 0) {
            if (valleys != 0) {
                alignas(16) float levels[4];
                _mm_store_ps(levels, level);
                for (unsigned v = valleys; v != 0; v &= v - 1) {
                    const int k = std::countr_zero(v);
                    ringPos[end & (kRing - 1)] = static_cast<int32_t>(j + k - origin);
                    ringLevel[end & (kRing - 1)] = levels[k];
                    ++end;
                }
            }
            __m128 top = _mm_max_ps(level, _mm_shuffle_ps(level, level, _MM_SHUFFLE(2, 3, 0, 1)));
            top = _mm_max_ps(top, _mm_shuffle_ps(top, top, _MM_SHUFFLE(1, 0, 3, 2)));
            const float highest = _mm_cvtss_f32(top);
            if (highest > peak) {
                peak = highest;
                peakIndex = j + std::countr_zero(static_cast<unsigned>(_mm_movemask_ps(_mm_cmpeq_ps(level, top))));
                newPeak = true;
            }
        } else {
            alignas(16) float levels[4];
            _mm_store_ps(levels, level);
            for (int k = 0; k < 4; ++k) take(j + k, levels[k], (valleys >> k) & 1, (crossings >> k) & 1);
        }
        prev = _mm_cvtss_f32(_mm_shuffle_ps(s, s, _MM_SHUFFLE(3, 3, 3, 3)));
        prevSlope = _mm_cvtss_f32(_mm_shuffle_ps(sl, sl, _MM_SHUFFLE(3, 3, 3, 3)));
    }
#endif
    for (; j < to; ++j) {
        const float s = channel[j] * gain;
        const float sl = s - prev;
        take(j, std::fabs(s), (sl * prevSlope < 0.0f) & (sl * s > 0.0f),
             (std::bit_cast<uint32_t>(s) ^ std::bit_cast<uint32_t>(prev)) >> 31);
        prev = s;
        prevSlope = sl;
    }
    intoSlots();
    r = Running{prev, prevSlope, peak, peakIndex, newPeak, origin};
}

}  // namespace scanned_half_cycles
