// Hit qualification: a sample above the trigger level either starts a new stroke
// or is only the ringing tail of the last one. The last stroke is modelled as an
// exponentially decaying envelope; a new stroke has to rise clearly above it.
#include <cmath>

#include "decision/decision_constants.h"
#include "engine/detector.h"
#include "params/numeric.h"
#include "engine/decay_bounds.h"
#include "engine/engine_constants.h"

using namespace decision_constants;

bool Detector::onsetQualifies(float s) { return onsetQualifiesAt(s, samplesSinceNote); }

bool Detector::onsetQualifiesAt(float s, int32_t sinceNote) const {
    const float a = static_cast<float>(std::fabs(toDouble(s)));
    const float last = lastNoteLevel;

    // A stroke three times louder than the last one is always new, even inside
    // the hold-off. Before any stroke was decided there is nothing to compare
    // with, and the envelope and margin below decide.
    if (last > 0.0f && a > kRetriggerLoudness * last) return true;

    // Hold-off: nothing new within 25 ms of the end of a stroke.
    const float t = static_cast<float>(toDouble(static_cast<float>(sinceNote)) / samplesPerMs);
    if (t < kHoldOffMs) return false;

    const float floorLevel = thresh * inputGain;
    const float nf = noiseFloor;
    const double margin = calInput ? kOnsetMarginCalibrating : kOnsetMargin;
    const float y = t * decayCoeff;

    // The envelope grows with the power and the excess below shrinks with the
    // envelope, so the two ends of the power's bracket decide most samples.
    decay_bounds::Bracket power;
    if (last >= 0.0f && decay_bounds::bracket(y, power)) {
        const float lowest = power.lo * last + floorLevel + nf;
        if (a <= lowest) return false;
        const float highest = power.hi * last + floorLevel + nf;
        if (a > highest && toDouble(a - highest + floorLevel + nf) > margin) return true;
    }

    const float env = ::powf(engine_constants::kDecayBase, y) * last + floorLevel + nf;
    if (a <= env) return false;

    // How far a rises above the decayed previous stroke alone.
    const float excess = a - env + floorLevel + nf;
    return toDouble(excess) > margin;
}

// The envelope only falls with time (a decay rate of 0 or below, a last level
// of 0 or above), and each bracket's lower end with it (engine/decay_bounds.h:
// the table falls from entry to entry), so its lower end at the latest count
// lies under every envelope up to that count: a level at or below it fails the
// test at every earlier count, unless it is three times the last note. -inf
// where that does not hold or the bracket does not reach.
float Detector::onsetFloorUntil(int32_t latestSinceNote) const {
    const float last = lastNoteLevel;
    const float coeff = decayCoeff;
    if (!(last >= 0.0f && coeff <= 0.0f)) return -INFINITY;
    const float t = static_cast<float>(toDouble(static_cast<float>(latestSinceNote)) / samplesPerMs);
    decay_bounds::Bracket power;
    if (!decay_bounds::bracket(t * coeff, power)) return -INFINITY;
    return power.lo * last + thresh * inputGain + noiseFloor;
}
