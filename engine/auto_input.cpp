// Auto Input learning at the zero crossings: the trigger threshold from the
// noise heard between strokes, the scan length from a peak soon after a stroke
// that is louder than the stroke, and the hit decay from the ringing after it.
// Every learned value goes out as automation, so the host records it.
#include <algorithm>
#include <cmath>

#include "engine/detector.h"
#include "params/mappings.h"
#include "params/numeric.h"
#include "decision/diagnostic_codes.h"
#include "engine/decay_learning.h"
#include "engine/engine_constants.h"

using namespace engine_constants;

namespace {

// The rule itself: the peaks in input units, their float sum in order, the mean
// over all 14 slots, and the loudest against twice the mean.
bool steadyByTheRule(const float (&peaks)[14], float gain, float& loudest) {
    float sum = 0.0f;
    loudest = 0.0f;
    for (float peak : peaks) {
        const float v = peak / gain;
        sum += v;
        if (v > loudest) loudest = v;
    }
    const float mean = sum / 14.0f;
    return loudest / mean < kSteadyNoiseRatio;
}

}  // namespace

// After more than 500 ms of quiet the last 14 half-cycle peaks are noise: when
// they are steady (none much above their mean), the loudest becomes the
// threshold and detection is armed; silence disarms it. Inside a stroke the
// peaks are the stroke's own ringing, which must not become the threshold.
//
// This runs at every zero crossing of the quiet, so it avoids the 14 divisions
// and the serial float sum where they cannot change the outcome: dividing by a
// positive gain keeps the order, so the loudest is the largest raw peak divided
// once, and the gain cancels from the ratio. The rule's float rounding moves the
// ratio by about 1e-6; only a ratio within 1e-5 of the limit takes the exact path.
void Detector::learnNoiseThreshold() {
    if (strokeActive) return;
    if (!timeLimits.at(samplesPerMs).quietLongerThan500Ms(samplesSinceNote)) return;

    const float gain = inputGain;
    const float* p = halfCyclePeaks;
    const float largest = std::max(std::max(std::max(std::max(p[0], p[1]), std::max(p[2], p[3])),
                                            std::max(std::max(p[4], p[5]), std::max(p[6], p[7]))),
                                   std::max(std::max(std::max(p[8], p[9]), std::max(p[10], p[11])),
                                            std::max(p[12], p[13])));
    const bool ordinary = gain >= 1.0f && gain <= 5.0f && largest >= 0.0f && largest < 1e30f;

    float loudest;
    bool steady;
    if (!ordinary) {
        steady = steadyByTheRule(halfCyclePeaks, gain, loudest);
    } else {
        loudest = largest / gain;
        steady = false;
        if (toDouble(loudest) > kSilenceLevel) {
            // Newest first, written out: a loop of 14 is not unrolled at -O2.
            auto d = [p](int k) { return toDouble(p[k]); };
            const double total = 0.0 + d(0) + d(1) + d(2) + d(3) + d(4) + d(5) + d(6) + d(7) + d(8) + d(9) + d(10) +
                                 d(11) + d(12) + d(13);
            const double ratio = 14.0 * toDouble(largest) / total;
            if (ratio < toDouble(kSteadyNoiseRatio) * (1.0 - 1e-5))
                steady = true;
            else if (ratio <= toDouble(kSteadyNoiseRatio) * (1.0 + 1e-5))
                steady = steadyByTheRule(halfCyclePeaks, gain, loudest);
        }
    }

    if (toDouble(loudest) > kSilenceLevel && steady) {
        setParameterAutomated(kThresh, loudest);
        armed = true;
    }
    if (toDouble(loudest) < kSilenceLevel) armed = false;
}

// Within 300 ms after a stroke: the peak of the half-cycle that just ended is
// compared with the decay model the onset test uses.
void Detector::learnScanLengthAndDecay(bool decayTestsPassed) {
    if (!calInput || strokeActive) return;
    // 0.01 ms < samplesSinceStroke / samplesPerMs < 300 ms, as float milliseconds.
    const TimeLimits& limits = timeLimits.at(samplesPerMs);
    if (!limits.afterStrokeWindow(samplesSinceStroke)) return;

    settlePeakTime();
    const float tp = peakTime;
    const float p1 = halfCyclePeaks[1];
    const float last = lastNoteLevel;

    // A peak clearly louder than the stroke right after it: the stroke was
    // decided too soon, scan one half-cycle longer next time.
    if (limits.within10Ms(samplesSinceStroke) && toDouble(p1) > toDouble(last) * kLouderAfterStroke && last != 0.0f) {
        setParameterAutomated(kCyclesToScan, valueFromCycles(cyclesToScan + 1));
        return;
    }

    const float th = thresh * inputGain;
    const float nf = noiseFloor;
    const float coeff = decayCoeff;
    // The tests that change nothing first (engine/decay_learning.h): on a noise
    // bed most peaks fail them, and the power and the logarithm are not needed.
    const decay_learning::Stroke stroke{last, th, nf, coeff};
    if (!decayTestsPassed && !decay_learning::mayMoveDecay(p1, tp, stroke)) return;
    const decay_learning::Judgement j = decay_learning::judge(p1, tp, stroke);
    if (!j.moves()) return;
    // Ringing above the model: the drum decays more slowly; adopt its rate at
    // once. Ringing well below it for eleven peaks in a row: move a quarter of
    // the way towards the faster measured rate.
    if (j.farAbove)
        report(diag::kDecayAboveModel, truncSaturated(p1 * 300.0f - j.model * 300.0f), truncSaturated(coeff * 1000.0f));
    else
        report(diag::kDecayBelowModel, truncSaturated(j.model * 300.0f - p1 * 300.0f));
    const decay_learning::Counts counts = decay_learning::nextCounts(j, decayFastCount, decaySlowCount);
    decayFastCount = counts.fast;
    decaySlowCount = counts.slow;
    if (counts.adopt) setParameterAutomated(kHitDecay, j.farAbove ? j.rate : (j.rate - 3.0f * decayCoeff) * 0.25f);
}
