// The tests of the decay learning (engine/auto_input.cpp) that change nothing:
// whether the peak of the half-cycle that just ended can move the hit decay at
// all. The step makes them before its logarithm and power, and the quiet run
// (engine/quiet_run.cpp) makes the same tests before it writes its counters
// back for the step: on a noise bed after a stroke most crossings fail them.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/decay_bounds.h"
#include "engine/engine_constants.h"
#include "params/numeric.h"

namespace decay_learning {

// Whether -log(ratio) / tp may lie within 0.015..0.1, the plausible decay rates,
// for a ratio in 0..1 and 0 < tp <= 1000 ms: false only when the ratio lies
// clearly beyond e^(-0.015 tp) or clearly below e^(-0.1 tp), by a thousandth,
// which is far more than the rounding of the power, the logarithm and the
// division (and than the difference between e and 2.71828f over the table).
inline bool plausibleDecay(float ratio, float tp) {
    int k;
    if (decay_bounds::step(-0.015f * tp, k) && toDouble(ratio) >= decay_bounds::kTable.aboveWidened[k]) return false;
    if (decay_bounds::step(-0.1f * tp, k) && toDouble(ratio) <= decay_bounds::kTable.belowNarrowed[k]) return false;
    return true;
}

// What the decay model of the last stroke is made of: its level, the trigger
// level (threshold times gain) and noise floor added to it, and the decay.
struct Stroke {
    float last, th, nf, coeff;
};

// False where the step's decay part cannot act for a peak p1 at the peak time
// tp: without a stroke level or a peak time the measured rate is not a finite
// number in range; outside 0..1 the ratio's logarithm is not below zero (or not
// a number), and the rate is no plausible decay; and where neither end of the
// power's bracket puts the peak far from the model, the exact model cannot
// either (the model grows with the power, the peak's distance below it with
// the model). Always inlined: a call from the quiet run's loop costs more than
// the tests, which most crossings fail at the first.
__attribute__((always_inline)) inline bool mayMoveDecay(float p1, float tp, const Stroke& s) {
    using engine_constants::kFarAbove;
    using engine_constants::kFarBelow;
    if (s.last == 0.0f || tp == 0.0f) return false;
    const float peakRatio = p1 / s.last - s.th - s.nf;
    if (tp > 0.0f && !(peakRatio > 0.0f && peakRatio < 1.0f)) return false;
    if (tp > 0.0f && tp <= 1000.0f && !plausibleDecay(peakRatio, tp)) return false;
    decay_bounds::Bracket power;
    if (s.last > 0.0f && decay_bounds::bracket(tp * s.coeff, power)) {
        const float lowest = power.lo * s.last + s.th + s.nf - p1;
        const float highest = power.hi * s.last + s.th + s.nf - p1;
        if (toDouble(lowest) >= -kFarAbove && toDouble(highest) <= kFarBelow) return false;
    }
    return true;
}

// Where a peak that passed those tests lies against the exact model, and the
// rate it shows (worked out only for a peak far from the model).
struct Judgement {
    float model = 0.0f, ratio = 0.0f, rate = 0.0f;
    bool farAbove = false, farBelow = false, plausibleRate = false;
    // Whether the step reports it and counts it.
    bool moves() const { return plausibleRate && (farAbove || farBelow); }
};

inline Judgement judge(float p1, float tp, const Stroke& s) {
    using namespace engine_constants;
    Judgement j;
    const float peakRatio = p1 / s.last - s.th - s.nf;
    j.model = ::powf(kDecayBase, tp * s.coeff) * s.last + s.th + s.nf;
    const float below = j.model - p1;  // positive while the peak stays under the model
    j.farAbove = below < 0.0f && std::fabs(toDouble(below)) > kFarAbove;
    j.farBelow = below > 0.0f && std::fabs(toDouble(below)) > kFarBelow;
    if (!j.farAbove && !j.farBelow) return j;
    j.ratio = below / j.model;
    j.rate = -::logf(peakRatio) / tp;  // decay per ms the peak shows
    j.plausibleRate = toDouble(j.rate) > kSlowestDecay && toDouble(j.rate) < kFastestDecay;
    return j;
}

// The counts of peaks far above and far below the model after one that moves
// it, and whether the hit decay takes the measured rate now: a peak far above
// by more than a fifth of the model at once, peaks far below by more than 30 %
// of it once eleven came in a row.
struct Counts {
    int32_t fast, slow;
    bool adopt;
};

inline Counts nextCounts(const Judgement& j, int32_t fast, int32_t slow) {
    using namespace engine_constants;
    bool adopt = false;
    if (j.farAbove) {
        if (std::fabs(toDouble(j.ratio)) > kFastRatio)
            ++fast;
        else
            fast = 0;
        if (fast > 0) {
            adopt = true;
            fast = 0;
        }
    }
    if (j.farBelow) {
        if (std::fabs(toDouble(j.ratio)) > kSlowRatio)
            ++slow;
        else
            slow = 0;
        if (slow > kSlowPeaksToAdopt) {
            adopt = true;
            slow = 0;
        }
    }
    return {fast, slow, adopt};
}

}  // namespace decay_learning
