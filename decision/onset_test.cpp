// Hit qualification: a sample above the trigger level either starts a new stroke
// or is only the ringing tail of the last one. The last stroke is modelled as an
// exponentially decaying envelope; a new stroke has to rise clearly above it.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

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

namespace {

// The largest level a >= 0 whose excess over `lowest`, a - lowest + floorLevel
// + nf as the test forms it, is at most the margin; -inf when even 0 is above
// it. The excess only grows with a (each float step rounds the same way as the
// exact value moves), so such levels are every level from 0 up to one edge:
// found by stepping out from the estimate in doubling steps of the level's
// bits (which order the levels from 0 up) and halving back.
float largestWithinMargin(float lowest, float floorLevel, float nf, double margin) {
    auto within = [&](uint32_t bits) {
        return toDouble(std::bit_cast<float>(bits) - lowest + floorLevel + nf) <= margin;
    };
    constexpr uint32_t kInfinity = 0x7f800000u;  // never within: its excess is infinite or not a number
    if (!within(0)) return -INFINITY;
    const double estimate = margin + toDouble(lowest) - toDouble(floorLevel) - toDouble(nf);
    uint32_t lo = 0, hi = kInfinity;  // within(lo), !within(hi)
    if (estimate > 0.0 && estimate < 3.0e38) {
        const uint32_t guess = std::bit_cast<uint32_t>(static_cast<float>(estimate));
        uint32_t step = 1;
        if (within(guess)) {
            lo = guess;
            while (kInfinity - lo > step && within(lo + step)) {
                lo += step;
                step *= 2;
            }
            hi = std::min(kInfinity, lo + step);
        } else {
            hi = guess;
            while (hi > step && !within(hi - step)) {
                hi -= step;
                step *= 2;
            }
            lo = hi > step ? hi - step : 0;
        }
    }
    while (hi - lo > 1) {
        const uint32_t mid = lo + (hi - lo) / 2;
        (within(mid) ? lo : hi) = mid;
    }
    return std::bit_cast<float>(lo);
}

}  // namespace

// The envelope only falls with time (a decay rate of 0 or below, a last level
// of 0 or above), and each bracket's lower end with it (engine/decay_bounds.h:
// the table falls from entry to entry), so its lower end at the latest count
// lies under every envelope up to that count: a level at or below it fails the
// test at every earlier count, unless it is three times the last note. So does
// a level whose excess over that lower end is within the margin: its excess
// over any envelope above it is smaller still. Between strokes the envelope
// has mostly decayed under the noise and the margin decides: the floor is the
// higher of the two. -inf where that does not hold or the bracket does not
// reach.
float Detector::onsetFloorUntil(int32_t latestSinceNote) const {
    const float last = lastNoteLevel;
    const float coeff = decayCoeff;
    if (!(last >= 0.0f && coeff <= 0.0f)) return -INFINITY;
    const float t = static_cast<float>(toDouble(static_cast<float>(latestSinceNote)) / samplesPerMs);
    decay_bounds::Bracket power;
    if (!decay_bounds::bracket(t * coeff, power)) return -INFINITY;
    const float floorLevel = thresh * inputGain;
    const float nf = noiseFloor;
    const float lowest = power.lo * last + floorLevel + nf;
    // The edge depends on the three levels and the margin alone.
    const bool calibrating = calInput;
    MarginEdge& kept = marginEdge;
    if (!kept.known || std::bit_cast<uint32_t>(lowest) != kept.lowestBits ||
        std::bit_cast<uint32_t>(floorLevel) != kept.floorLevelBits || std::bit_cast<uint32_t>(nf) != kept.noiseFloorBits ||
        calibrating != kept.calibrating) {
        const double margin = calibrating ? kOnsetMarginCalibrating : kOnsetMargin;
        kept = {std::bit_cast<uint32_t>(lowest), std::bit_cast<uint32_t>(floorLevel), std::bit_cast<uint32_t>(nf),
                calibrating, true, largestWithinMargin(lowest, floorLevel, nf, margin)};
    }
    return std::max(lowest, kept.edge);
}
