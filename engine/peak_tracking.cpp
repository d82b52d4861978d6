// Peak tracking and onset detection. The scaled input is cut into half-cycles at
// its zero crossings; each half-cycle leaves its peak level and the length of its
// main lobe in the histories, and the valleys inside the running half-cycle mark
// where a lobe really begins and ends.
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/detector.h"
#include "engine/history.h"
#include "engine/lobe_record.h"
#include "engine/engine_constants.h"
#include "params/numeric.h"
#include "decision/diagnostic_codes.h"

using namespace engine_constants;

namespace {

// r if it is above zero, else +0 (NaN too), by masking its bits: on noise a
// rise is there or not at random, and a branch on it fails half the time.
inline float positivePart(float r) {
    const uint32_t keep = r > 0.0f ? ~uint32_t{0} : uint32_t{0};
    return std::bit_cast<float>(std::bit_cast<uint32_t>(r) & keep);
}

}  // namespace

void Detector::trackSlopeAndValleys(float s, float level) {
    slope = s - prevSample;
    // A valley: the slope turns and now points away from zero, so the level
    // stopped falling and rises again inside the same half-cycle.
    // Both tests are made every time (& rather than &&): on noise each goes either
    // way at random, and one unpredictable branch costs less than two.
    if ((slope * prevSlope < 0.0f) & (slope * s > 0.0f)) {
        shiftOlder(valleyPos);
        shiftOlder(valleyLevel);
        valleyPos[0] = halfCycleSamples;
        valleyLevel[0] = level;
    }
}

bool Detector::isZeroCrossing(float s) const {
    const float p = prevSample;
    // Evaluated whole, without short cuts: on noise every comparison is a coin toss.
    return ((p <= 0.0f) & (s >= 0.0f)) | ((p >= 0.0f) & (s <= 0.0f));
}

void Detector::handleZeroCrossing() {
    settleGrowth();  // before the history it is due from moves on
    const bool settled = recordHalfCycle();
    if (settled) {
        peakGrowth = 0.0f;  // nothing but zeros
        growthPending = false;
    } else if (!strokeActive) {
        peakGrowth = growthOfPeaks();
        growthPending = false;
    }
    learnScanLengthAndDecay();
}

bool Detector::recordHalfCycle() {
    const bool settled = recordLobe<true>(halfCycleSamples, halfCyclePeaks[0]);
    halfCycleSamples = 0;

    if (!calInput) {
        armed = true;
    } else if (settled) {
        // The threshold step on fourteen zero peaks: past 500 ms it disarms.
        if (timeLimits.at(samplesPerMs).quietLongerThan500Ms(samplesSinceNote)) armed = false;
    } else {
        learnNoiseThreshold();
    }
    return settled;
}

// Growth: the rises from each half-cycle peak to the next one of the same
// polarity (two places newer). A ring-out gives 0, a swell or a burst that
// began within the last eleven half-cycles a positive value. It reads entries
// 1 to 11 of the peak history only, which change at zero crossings alone.
float Detector::growthOfPeaks() const {
    // Summed oldest first; a fall adds an exact zero, so the branch-free form
    // gives the same float sum. The rises are formed in one straight loop
    // (which the compiler vectorises), the sum keeps its order.
    const float* p = halfCyclePeaks;
    float rises[8];
    for (int i = 0; i < 8; ++i) {
        const float r = p[i + 1] - p[i + 3];
        rises[i] = r > 0.0f ? r : 0.0f;
    }
    float growth = 0.0f;
    growth += positivePart(p[9] - p[11]);
    for (int i = 7; i >= 0; --i) growth += rises[i];
    return growth;
}

int32_t Detector::lobeStart(int32_t n, float peak) {
    if (strokeJustStarted) {
        strokeJustStarted = false;
        // A stroke that began late in a loud half-cycle: its lobe starts at the onset.
        if (strokeStartPos > n / 3 && peak > kLateOnsetLoudness * (thresh * inputGain + noiseFloor)) return strokeStartPos;
        // Otherwise at the newest valley before the onset (an empty slot reads 0).
        for (int k = 0; k < 5; ++k)
            if (valleyPos[k] < strokeStartPos) return valleyPos[k];
        return 0;
    }
    return valleyLobeStart(n, peak);
}

int32_t Detector::lobeEnd(int32_t n, float peak, int32_t start) { return valleyLobeEnd(n, peak, start); }

void Detector::updateHalfCyclePeak(float level) {
    if (level > halfCyclePeaks[0]) {
        halfCyclePeaks[0] = level;
        // Inside a stroke the peak rises sample after sample; its time is read
        // only when the half-cycle is learned from, so the division waits for that.
        peakTimeCount = samplesSinceStroke;
        peakTimePending = true;
    }
}

void Detector::detectOnset(float s, float level) {
    if (!armed) return;
    const float triggerLevel = thresh * inputGain + noiseFloor;
    if (!(level > triggerLevel)) return;
    if (!onsetQualifies(s)) return;
    if (!(s * slope > 0.0f)) return;  // only a sample moving away from zero

    settleGrowth();  // the stroke reads it from now on
    strokeActive = true;
    strokeJustStarted = true;
    strokeHalfCycles = 0;
    strokeStartPos = halfCycleSamples;
    report(s < 0.0f ? diag::kOnsetNegative : diag::kOnsetPositive, halfCycleSamples);
}

void Detector::endStroke() {
    strokeActive = false;
    report(diag::kStrokeEnd, truncSaturated(strokePeak * 100.0f));
    strokePeak = 0.0f;
    strokeDirection = 0.0f;
    firstLobePeak = 0.0f;
    samplesSinceNote = 0;
    samplesSinceStroke = 0;
    strokeHalfCycles = 0;
    slowHalfCycles = 0;
    resplitDone = false;
    refLobe = 0;
    peakTime = 0.0f;
    peakTimePending = false;
    decaySlowCount = 0;
    decayFastCount = 0;
}
