// The record a zero crossing leaves of the half-cycle that just ended: its main
// lobe's length and its peak in the histories, the valleys cleared. Inline, for
// the two callers that run it at every crossing: the full steps
// (engine/peak_tracking.cpp) and the quiet run (engine/quiet_run.cpp), which
// must not spill its registers for a call.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "decision/diagnostic_codes.h"
#include "engine/detector.h"
#include "engine/engine_constants.h"
#include "engine/history.h"
#include "params/numeric.h"

namespace lobe_record {

// B - A of two lobe positions without overflow (the positions are small in any
// real signal; a wild input can push a computed end to the integer limit).
inline int32_t lobeLength(int32_t end, int32_t start) {
    const int64_t d = static_cast<int64_t>(end) - start;
    if (d > INT32_MAX) return INT32_MAX;
    if (d < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(d);
}

// truncSaturated of a float, without the way through double: the processor's
// truncation gives INT32_MIN for a NaN and for anything outside 32 bits, so
// only then need the cases be told apart (-2^31 itself is INT32_MIN either way).
inline int32_t truncSaturatedFloat(float x) {
#if defined(__SSE__)
    const int32_t t = _mm_cvtt_ss2si(_mm_set_ss(x));
    if (t != INT32_MIN) [[likely]]
        return t;
    if (!(x == x)) return 0;
    return x > 0.0f ? INT32_MAX : INT32_MIN;
#else
    return truncSaturated(x);
#endif
}

// The lobe's ends from a half-cycle's five newest valleys, read newest first
// through pos(k) and level(k) (an empty slot's position is 0): for the
// detector's own slots (below) and for a caller that keeps the valleys
// elsewhere (engine/scanned_half_cycles.h).

// The newest valley before the crossing sample: a deep one moves the start up
// to it, a shallow one leaves the start near the crossing.
template <class Pos, class Level>
__attribute__((always_inline)) inline int32_t valleyStart(int32_t n, float peak, Pos pos, Level level) {
    if (pos(0) == 0) return 0;  // no valley in this half-cycle
    for (int k = 0; k < 5; ++k) {
        if (pos(k) != 0 && pos(k) < n) {
            const float depth = 1.0f - level(k) / peak;
            return truncSaturatedFloat(depth * static_cast<float>(pos(k)));
        }
    }
    return 0;
}

// Only a half-cycle crowded with valleys, the newest of them in the crossing
// sample itself, ends before its crossing.
template <class Pos, class Level>
__attribute__((always_inline)) inline int32_t valleyEnd(int32_t n, float peak, int32_t start, Pos pos, Level level) {
    if (start < n && pos(4) != 0 && pos(0) == n) {
        const float nf = static_cast<float>(n);
        const float depth = (1.0f - level(0) / peak) * nf;
        return truncSaturatedFloat(nf - (nf - depth));
    }
    return n;
}

}  // namespace lobe_record

inline int32_t Detector::valleyLobeStart(int32_t n, float peak) const {
    return lobe_record::valleyStart(n, peak, [this](int k) { return valleyPos[k]; },
                                    [this](int k) { return valleyLevel[k]; });
}

inline int32_t Detector::valleyLobeEnd(int32_t n, float peak, int32_t start) const {
    return lobe_record::valleyEnd(n, peak, start, [this](int k) { return valleyPos[k]; },
                                  [this](int k) { return valleyLevel[k]; });
}

// The main lobe's length of the half-cycle that ends, n samples long with this
// peak; its valleys are cleared for the next one. Without MaybeInStroke the
// caller knows that no stroke is running or just started.
template <bool MaybeInStroke>
__attribute__((always_inline)) inline int32_t Detector::takeLobe(int32_t n, float peak) {
    const int32_t start = MaybeInStroke ? lobeStart(n, peak) : valleyLobeStart(n, peak);
    const int32_t end = valleyLobeEnd(n, peak, start);
    if (MaybeInStroke && strokeActive) report(diag::kLobe, start, end);
    if (valleyPos[0] != 0) {  // the slots fill from the front: empty when the first is
        std::memset(valleyPos, 0, sizeof valleyPos);
        std::memset(valleyLevel, 0, sizeof valleyLevel);
    }
    return lobe_record::lobeLength(end, start);
}

// n and peak: the half-cycle's length and peak (halfCycleSamples and
// halfCyclePeaks[0], which the quiet run keeps in registers). Without
// MaybeInStroke the caller knows that no stroke is running or just started.
// Leaves halfCycleSamples to the caller; true when the histories were settled.
template <bool MaybeInStroke>
__attribute__((always_inline)) inline bool Detector::recordLobe(int32_t n, float peak) {
    using engine_constants::kSettledSilentCrossings;
    // In digital silence every sample is a crossing of a one-sample half-cycle
    // without a peak or valleys: its lobe starts at 0 and ends at 1. Once the
    // last 20 crossings were such, the histories hold only lengths of 1 and
    // peaks of 0, and recording one more changes nothing.
    const bool silent =
        n == 1 && peak == 0.0f && valleyPos[0] == 0 && (!MaybeInStroke || (!strokeActive && !strokeJustStarted));
    const bool settled = silent && silentCrossings >= kSettledSilentCrossings && halfCycleLengths[0] == 1 &&
                         halfCycleLengths[19] == 1 && halfCyclePeaks[1] == 0.0f && halfCyclePeaks[13] == 0.0f;
    if (silent && silentCrossings >= kSettledSilentCrossings && !settled) silentCrossings = 0;  // the histories were reset
    silentCrossings =
        silent ? (silentCrossings < kSettledSilentCrossings ? silentCrossings + 1 : kSettledSilentCrossings) : 0;
    if (settled) return true;

    shiftOlder(halfCycleLengths);
    halfCycleLengths[0] = takeLobe<MaybeInStroke>(n, peak);
    shiftOlder(halfCyclePeaks);
    halfCyclePeaks[1] = peak;
    halfCyclePeaks[0] = 0.0f;
    return false;
}
