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

#include "engine/simd_lanes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(TAMBORIX_EIGHT_LANES)
#include <immintrin.h>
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

// One sample at a time with the quiet run's own steps: the reference the forms
// below are held against.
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

// The same records taken a group of samples at a time. Only the valleys and
// the crossings need a step of their own: every valley's position and level
// go into a ring of the newest valleys; at each crossing (a change of sign: no
// sample is a zero) the lobe is read from the half-cycle's five newest valleys
// in the ring with the slots' own rules (engine/lobe_record.h), and only at
// the end do the running half-cycle's valleys go into the detector's slots,
// newest first, as the shifts one per valley would have left them. The peak
// is the largest level since the crossing, kept lane by lane between the
// crossings (the largest of a set of levels is the same in any order), and
// its sample is found at the end: the first sample of the running half-cycle
// at that level, which is where the peak last rose.
class Recorder {
public:
    Recorder(Detector& d, const Running& r, PendingLobes& pending)
        : d_(d), pending_(pending), origin_(r.origin), pendingCount_(pending.count) {
        static_assert(std::extent_v<decltype(Detector::valleyPos)> == kSlots);
        // The slots as they are, oldest first: the valleys to come push them
        // out as they would push out the slots.
        for (int k = kSlots - 1; k >= 0; --k, ++end_) {
            ringPos_[end_] = d.valleyPos[k];
            ringLevel_[end_] = d.valleyLevel[k];
        }
    }

    // The valleys of `mask` in a group from sample j, lowest lane first, with
    // their levels.
    __attribute__((always_inline)) void valleys(uint32_t mask, int32_t j, const float* levels) {
        for (; mask != 0; mask &= mask - 1) {
            const int k = std::countr_zero(mask);
            ringPos_[end_ & (kRing - 1)] = static_cast<int32_t>(j + k - origin_);
            ringLevel_[end_ & (kRing - 1)] = levels[k];
            ++end_;
        }
    }
    // Of the valleys of a group from sample j, those up to and with lane k (a
    // valley at a crossing is the ending half-cycle's), taken out of `mask`.
    __attribute__((always_inline)) void valleysThrough(uint32_t& mask, int k, int32_t j, const float* levels) {
        const uint32_t through = (2u << k) - 1;
        valleys(mask & through, j, levels);
        mask &= ~through;
    }
    // The crossing at sample c ends the running half-cycle, whose peak is
    // `peak`: its lobe, as takeLobe finds it in the slots.
    __attribute__((always_inline)) void crossing(int32_t c, float peak) {
        const uint32_t count = end_ - begin_;
        auto posAt = [&](int k) {
            return static_cast<uint32_t>(k) < count ? ringPos_[(end_ - 1 - k) & (kRing - 1)] : 0;
        };
        auto levelAt = [&](int k) {
            return static_cast<uint32_t>(k) < count ? ringLevel_[(end_ - 1 - k) & (kRing - 1)] : 0.0f;
        };
        const int32_t n = static_cast<int32_t>(c - origin_);
        // Where the newest valley decides the start (it lies before the
        // crossing, or there is none, or no other), the slots' own rule on a
        // view of that valley alone, which the compiler folds; else the rule
        // on all five.
        const int32_t newest = posAt(0);
        int32_t start;
        if (newest == 0 || newest < n || count == 1) {
            const float newestLevel = levelAt(0);
            start = lobe_record::valleyStart(n, peak, [newest](int k) { return k == 0 ? newest : 0; },
                                             [newestLevel](int k) { return k == 0 ? newestLevel : 0.0f; });
        } else {
            start = lobe_record::valleyStart(n, peak, posAt, levelAt);
        }
        pending_.lengths[pendingCount_] = lobe_record::lobeLength(lobe_record::valleyEnd(n, peak, start, posAt, levelAt), start);
        pending_.peaks[pendingCount_] = peak;
        if (++pendingCount_ == PendingLobes::kCapacity) {
            pending_.count = pendingCount_;
            pending_.moveInto(d_.halfCycleLengths, d_.halfCyclePeaks);
            pendingCount_ = 0;
        }
        begin_ = end_;
        origin_ = c;
        crossed_ = true;
    }
    // One sample, scaled to s, after a sample scaled to prev with the slope
    // prevSlope; `peak` is the running half-cycle's.
    __attribute__((always_inline)) void single(int32_t j, float s, float& prev, float& prevSlope, float& peak) {
        const float level = std::fabs(s);
        const float sl = s - prev;
        if ((sl * prevSlope < 0.0f) & (sl * s > 0.0f)) valleys(1, j, &level);
        if ((std::bit_cast<uint32_t>(s) ^ std::bit_cast<uint32_t>(prev)) >> 31) {
            crossing(j, peak);
            peak = 0.0f;
        }
        peak = level > peak ? level : peak;
        prev = s;
        prevSlope = sl;
    }

    // The running state after the samples [from, to), the last of them scaled
    // to prev with the slope prevSlope, the running half-cycle's peak `peak`.
    void finish(const float* channel, int32_t from, int32_t to, float gain, float prev, float prevSlope, float peak,
                Running& r) {
        const uint32_t count = std::min(end_ - begin_, kSlots);
        for (uint32_t k = 0; k < kSlots; ++k) {
            const uint32_t at = (end_ - 1 - k) & (kRing - 1);
            d_.valleyPos[k] = k < count ? ringPos_[at] : 0;
            d_.valleyLevel[k] = k < count ? ringLevel_[at] : 0.0f;
        }
        int32_t peakIndex = r.peakIndex;
        bool newPeak = r.newPeak;
        if (crossed_ || peak > r.peak) {
            // The peak rose at the running half-cycle's first sample (a
            // crossing's level is above the zero the peak starts from) or at
            // some sample of the stretch.
            peakIndex = firstAt(channel, crossed_ ? static_cast<int32_t>(origin_) : from, to, gain, peak);
            newPeak = true;
        }
        r = Running{prev, prevSlope, peak, peakIndex, newPeak, origin_};
        pending_.count = pendingCount_;
    }

private:
    static constexpr uint32_t kRing = 8, kSlots = 5;
    // The first sample from j on (before `to`) whose level is `level`.
    static int32_t firstAt(const float* channel, int32_t j, int32_t to, float gain, float level) {
#if defined(__SSE2__)
        const __m128 gains = _mm_set1_ps(gain), levels = _mm_set1_ps(level);
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        for (; j + 4 <= to; j += 4) {
            const __m128 here = _mm_and_ps(_mm_mul_ps(_mm_loadu_ps(channel + j), gains), magnitude);
            const unsigned equal = static_cast<unsigned>(_mm_movemask_ps(_mm_cmpeq_ps(here, levels)));
            if (equal != 0) return j + std::countr_zero(equal);
        }
#endif
        while (j < to && !(std::fabs(channel[j] * gain) == level)) ++j;
        return j;
    }

    Detector& d_;
    PendingLobes& pending_;
    int64_t origin_;
    int pendingCount_;  // pending_.count, kept here between the crossings
    int32_t ringPos_[kRing];
    float ringLevel_[kRing];
    uint32_t begin_ = 0, end_ = 0;  // the running half-cycle's valleys: [begin_, end_)
    bool crossed_ = false;
};

// Lane k of a load from kLanesBelow + 8 - m is all ones for k < m, else zero.
inline constexpr int32_t kLanesBelow[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};

#if defined(__SSE2__)
__attribute__((always_inline)) inline float largestOf(__m128 v) {
    v = _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtss_f32(_mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2))));
}

// Groups of four from j on while j + 4 <= to, with the same float operations
// as the single steps, each exact in its lane: prev, prevSlope and peak as the
// single steps leave them.
__attribute__((always_inline)) inline void recordFours(Recorder& rec, const float* channel, int32_t& j, int32_t to,
                                                       float gain, float& prev, float& prevSlope, float& peak) {
    const __m128 gains = _mm_set1_ps(gain);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 zero = _mm_setzero_ps();
    __m128 prevs = _mm_set1_ps(prev), slopes = _mm_set1_ps(prevSlope), peaks = _mm_set1_ps(peak);
    for (; j + 4 <= to; j += 4) {
        const __m128 s = _mm_mul_ps(_mm_loadu_ps(channel + j), gains);
        const __m128 before = _mm_move_ss(_mm_shuffle_ps(s, s, _MM_SHUFFLE(2, 1, 0, 0)), prevs);
        const __m128 sl = _mm_sub_ps(s, before);
        const __m128 slBefore = _mm_move_ss(_mm_shuffle_ps(sl, sl, _MM_SHUFFLE(2, 1, 0, 0)), slopes);
        __m128 level = _mm_and_ps(s, magnitude);
        uint32_t valleys = static_cast<uint32_t>(_mm_movemask_ps(
            _mm_and_ps(_mm_cmplt_ps(_mm_mul_ps(sl, slBefore), zero), _mm_cmpgt_ps(_mm_mul_ps(sl, s), zero))));
        uint32_t crossings = static_cast<uint32_t>(_mm_movemask_ps(_mm_xor_ps(s, before)));
        prevs = _mm_shuffle_ps(s, s, _MM_SHUFFLE(3, 3, 3, 3));
        slopes = _mm_shuffle_ps(sl, sl, _MM_SHUFFLE(3, 3, 3, 3));
        if ((valleys | crossings) == 0) {
            peaks = _mm_max_ps(peaks, level);
            continue;
        }
        alignas(16) float levels[4];
        _mm_store_ps(levels, level);
        for (; crossings != 0; crossings &= crossings - 1) {
            const int k = std::countr_zero(crossings);
            rec.valleysThrough(valleys, k, j, levels);
            const __m128 below = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kLanesBelow + 8 - k)));
            rec.crossing(j + k, largestOf(_mm_max_ps(peaks, _mm_and_ps(level, below))));
            level = _mm_andnot_ps(below, level);
            peaks = zero;
        }
        rec.valleys(valleys, j, levels);
        peaks = _mm_max_ps(peaks, level);
    }
    prev = _mm_cvtss_f32(prevs);
    prevSlope = _mm_cvtss_f32(slopes);
    peak = largestOf(peaks);
}

// Four samples at a time, the rest one at a time.
inline void recordSse2(Detector& d, const float* channel, int32_t from, int32_t to, float gain, Running& r,
                       PendingLobes& pending) {
    Recorder rec(d, r, pending);
    float prev = r.prev, prevSlope = r.prevSlope, peak = r.peak;
    int32_t j = from;
    recordFours(rec, channel, j, to, gain, prev, prevSlope, peak);
    for (; j < to; ++j) rec.single(j, channel[j] * gain, prev, prevSlope, peak);
    rec.finish(channel, from, to, gain, prev, prevSlope, peak, r);
}
#endif

#if defined(TAMBORIX_EIGHT_LANES)
// Eight samples at a time (AVX2, only where simd_lanes::eightLanes()), then at
// most one group of four and the rest one at a time.
__attribute__((target("avx2"))) inline void recordAvx2(Detector& d, const float* channel, int32_t from, int32_t to,
                                                       float gain, Running& r, PendingLobes& pending) {
    Recorder rec(d, r, pending);
    const __m256 gains = _mm256_set1_ps(gain);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256 zero = _mm256_setzero_ps();
    const __m256i toNext = _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6), toLast = _mm256_set1_epi32(7);
    __m256 prevs = _mm256_set1_ps(r.prev), slopes = _mm256_set1_ps(r.prevSlope), peaks = _mm256_set1_ps(r.peak);
    int32_t j = from;
    for (const int32_t lastGroup = to - 8; j <= lastGroup; j += 8) {
        const __m256 s = _mm256_mul_ps(_mm256_loadu_ps(channel + j), gains);
        const __m256 before = _mm256_blend_ps(_mm256_permutevar8x32_ps(s, toNext), prevs, 1);
        const __m256 sl = _mm256_sub_ps(s, before);
        const __m256 slBefore = _mm256_blend_ps(_mm256_permutevar8x32_ps(sl, toNext), slopes, 1);
        __m256 level = _mm256_and_ps(s, magnitude);
        uint32_t valleys = static_cast<uint32_t>(
            _mm256_movemask_ps(_mm256_and_ps(_mm256_cmp_ps(_mm256_mul_ps(sl, slBefore), zero, _CMP_LT_OQ),
                                             _mm256_cmp_ps(_mm256_mul_ps(sl, s), zero, _CMP_GT_OQ))));
        uint32_t crossings = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_xor_ps(s, before)));
        prevs = _mm256_permutevar8x32_ps(s, toLast);
        slopes = _mm256_permutevar8x32_ps(sl, toLast);
        if ((valleys | crossings) == 0) {
            peaks = _mm256_max_ps(peaks, level);
            continue;
        }
        alignas(32) float levels[8];
        _mm256_store_ps(levels, level);
        for (; crossings != 0; crossings &= crossings - 1) {
            const int k = std::countr_zero(crossings);
            rec.valleysThrough(valleys, k, j, levels);
            const __m256 below = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLanesBelow + 8 - k)));
            const __m256 upToHere = _mm256_max_ps(peaks, _mm256_and_ps(level, below));
            rec.crossing(j + k, largestOf(_mm_max_ps(_mm256_castps256_ps128(upToHere),
                                                     _mm256_extractf128_ps(upToHere, 1))));
            level = _mm256_andnot_ps(below, level);
            peaks = zero;
        }
        rec.valleys(valleys, j, levels);
        peaks = _mm256_max_ps(peaks, level);
    }
    float prev = _mm256_cvtss_f32(prevs), prevSlope = _mm256_cvtss_f32(slopes);
    float peak = largestOf(_mm_max_ps(_mm256_castps256_ps128(peaks), _mm256_extractf128_ps(peaks, 1)));
    recordFours(rec, channel, j, to, gain, prev, prevSlope, peak);
    for (; j < to; ++j) rec.single(j, channel[j] * gain, prev, prevSlope, peak);
    rec.finish(channel, from, to, gain, prev, prevSlope, peak, r);
}
#endif

// The widest form this machine runs.
inline void record(Detector& d, const float* channel, int32_t from, int32_t to, float gain, Running& r,
                   PendingLobes& pending) {
#if defined(TAMBORIX_EIGHT_LANES)
    if (simd_lanes::eightLanes()) return recordAvx2(d, channel, from, to, gain, r, pending);
#endif
#if defined(__SSE2__)
    recordSse2(d, channel, from, to, gain, r, pending);
#else
    recordEach(d, channel, from, to, gain, r, pending);
#endif
}

}  // namespace scanned_half_cycles
