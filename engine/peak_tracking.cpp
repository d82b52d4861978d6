// Peak tracking and onset detection. The scaled input is cut into half-cycles at
// its zero crossings; each half-cycle leaves its peak level and the length of its
// main lobe in the histories, and the valleys inside the running half-cycle mark
// where a lobe really begins and ends.
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/detector.h"
#include "engine/engine_constants.h"
#include "params/numeric.h"
#include "decision/diagnostic_codes.h"

using namespace engine_constants;

namespace {

// Newest-first history: everything moves one place older, entry 0 is free.
// Copied through a buffer of fixed size, which compiles to a few vector moves
// (an overlapping move would be a library call at every zero crossing).
template <class T, size_t N>
inline void shiftOlder(T (&history)[N]) {
    T older[N - 1];
    std::memcpy(older, history, sizeof older);
    std::memcpy(&history[1], older, sizeof older);
}

// r if it is above zero, else +0 (NaN too), by masking its bits: on noise a
// rise is there or not at random, and a branch on it fails half the time.
inline float positivePart(float r) {
    const uint32_t keep = r > 0.0f ? ~uint32_t{0} : uint32_t{0};
    return std::bit_cast<float>(std::bit_cast<uint32_t>(r) & keep);
}

// B - A of two lobe positions without overflow (the positions are small in any
// real signal; a wild input can push a computed end to the integer limit).
inline int32_t lobeLength(int32_t end, int32_t start) {
    const int64_t d = static_cast<int64_t>(end) - start;
    if (d > INT32_MAX) return INT32_MAX;
    if (d < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(d);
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
    const int32_t n = halfCycleSamples;
    const float peak = halfCyclePeaks[0];

    // In digital silence every sample is a crossing of a one-sample half-cycle
    // without a peak or valleys: its lobe starts at 0 and ends at 1. Once the
    // last 20 crossings were such, the histories hold only lengths of 1 and
    // peaks of 0, and recording one more changes nothing.
    const bool silent = n == 1 && peak == 0.0f && valleyPos[0] == 0 && !strokeActive && !strokeJustStarted;
    const bool settled = silent && silentCrossings >= kSettledSilentCrossings && halfCycleLengths[0] == 1 && halfCycleLengths[19] == 1 &&
                         halfCyclePeaks[1] == 0.0f && halfCyclePeaks[13] == 0.0f;
    if (silent && silentCrossings >= kSettledSilentCrossings && !settled) silentCrossings = 0;  // the histories were reset
    silentCrossings =
        silent ? (silentCrossings < kSettledSilentCrossings ? silentCrossings + 1 : kSettledSilentCrossings) : 0;

    if (settled) {
        halfCycleSamples = 0;
    } else {
        const int32_t start = lobeStart(n, peak);
        const int32_t end = lobeEnd(n, peak, start);
        if (strokeActive) report(diag::kLobe, start, end);

        shiftOlder(halfCycleLengths);
        halfCycleLengths[0] = lobeLength(end, start);
        halfCycleSamples = 0;
        if (valleyPos[0] != 0) {  // the slots fill from the front: empty when the first is
            std::memset(valleyPos, 0, sizeof valleyPos);
            std::memset(valleyLevel, 0, sizeof valleyLevel);
        }
        shiftOlder(halfCyclePeaks);
        halfCyclePeaks[0] = 0.0f;
    }

    if (!calInput) {
        armed = true;
    } else if (settled) {
        // The threshold step on fourteen zero peaks: past 500 ms it disarms.
        if (timeLimits.at(samplesPerMs).quietLongerThan500Ms(samplesSinceNote)) armed = false;
    } else {
        learnNoiseThreshold();
    }

    if (settled) {
        peakGrowth = 0.0f;  // nothing but zeros
    } else if (!strokeActive) {
        // Growth: the rises from each half-cycle peak to the next one of the same
        // polarity (two places newer). A ring-out gives 0, a swell or a burst that
        // began within the last eleven half-cycles a positive value.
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
        peakGrowth = growth;
    }

    learnScanLengthAndDecay();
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
    // The newest valley before the crossing sample: a deep one moves the start up
    // to it, a shallow one leaves the start near the crossing.
    if (valleyPos[0] == 0) return 0;  // no valley in this half-cycle
    for (int k = 0; k < 5; ++k) {
        if (valleyPos[k] != 0 && valleyPos[k] < n) {
            const float depth = 1.0f - valleyLevel[k] / peak;
            return truncSaturated(depth * static_cast<float>(valleyPos[k]));
        }
    }
    return 0;
}

int32_t Detector::lobeEnd(int32_t n, float peak, int32_t start) {
    // Only a half-cycle crowded with valleys, the newest of them in the crossing
    // sample itself, ends before its crossing.
    if (start < n && valleyPos[4] != 0 && valleyPos[0] == n) {
        const float nf = static_cast<float>(n);
        const float depth = (1.0f - valleyLevel[0] / peak) * nf;
        return truncSaturated(nf - (nf - depth));
    }
    return n;
}

void Detector::updateHalfCyclePeak(float level) {
    if (level > halfCyclePeaks[0]) {
        halfCyclePeaks[0] = level;
        peakTime = static_cast<float>(static_cast<double>(samplesSinceStroke) / samplesPerMs);
    }
}

void Detector::detectOnset(float s, float level) {
    if (!armed) return;
    const float triggerLevel = thresh * inputGain + noiseFloor;
    if (!(level > triggerLevel)) return;
    if (!onsetQualifies(s)) return;
    if (!(s * slope > 0.0f)) return;  // only a sample moving away from zero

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
    decaySlowCount = 0;
    decayFastCount = 0;
}
