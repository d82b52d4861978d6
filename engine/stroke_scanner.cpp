// Stroke scanning. Once a stroke has started, it is followed half-cycle by
// half-cycle: its peak and polarity are kept, a later lobe that outgrows the
// first may take over as the reference lobe, and the stroke is decided early
// (a long first lobe can be judged at once) or late (after the scan length), or
// cancelled when it turns out to be noise or the start of a stronger stroke.
#include "engine/detector.h"
#include "engine/engine_constants.h"
#include "params/numeric.h"
#include "decision/diagnostic_codes.h"

using namespace engine_constants;

namespace {

// A length in samples that lasts longer than `ms` milliseconds.
inline bool longerThanMs(int32_t samples, double samplesPerMs, double ms) {
    return static_cast<double>(samples) > samplesPerMs * ms;
}

// trunc(x) + 70 for the polarity report, wrapping instead of overflowing: only
// the low byte travels.
inline int32_t plus70(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) + 70u); }

}  // namespace

void Detector::scanStroke(float s, float level, bool zeroCrossing) {
    if (strokeDirection == 0.0f) strokeDirection = slope;
    if (zeroCrossing && !strokeJustStarted) ++strokeHalfCycles;
    const int32_t h = strokeHalfCycles;
    const bool turningPoint = slope * prevSlope <= 0.0f;

    if (h == 0) {
        if (turningPoint && level > strokePeak) strokePeak = level;
        return;
    }

    if (h == 1) {
        const int32_t firstLobe = halfCycleLengths[0];
        if (zeroCrossing && longerThanMs(firstLobe, samplesPerMs, kEarlyDecisionMs) && toDouble(strokePeak) > kEarlyDecisionLevel) {
            decideEarly(firstLobe);
            return;
        }
        if (level > strokePeak) {
            if (firstLobePeak == 0.0f) {
                firstLobePeak = strokePeak;
                report(diag::kSecondLobeLouder, halfCycleSamples);
            }
            strokePeak = level;
        }
        if (turningPoint && firstLobePeak != 0.0f) correctPolarity(s, level);
        if (halfCycleSamples > firstLobe && strokeDirection < 0.0f && longerThanMs(firstLobe, samplesPerMs, kEarlyNegativeDecisionMs)) {
            decideEarly(firstLobe);
        }
        return;
    }

    // h >= 2
    if (zeroCrossing && h == 2 && toDouble(peakGrowth) > kSwellGrowth && strokeDirection > 0.0f &&
        toDouble(strokePeak) < kSwellPeak) {
        // A weak positive stroke rising out of a swell: noise, not a stroke.
        endStroke();
        samplesSinceNote = truncSaturated(samplesPerMs * kCancelledStrokeAgeMs);
        report(diag::kCancelSwell, truncSaturated(peakGrowth * 1000.0f));
        return;
    }

    // Re-split: the current half-cycle already lasts far longer than the
    // reference lobe and is much stronger than the stroke so far. While the
    // reference is this unfinished half-cycle its length is not recorded yet, and
    // the gate stays closed.
    if (!resplitDone && refLobe != h) {
        const int32_t ref = halfCycleLengths[h - 1 - refLobe];
        if (static_cast<double>(halfCycleSamples) > static_cast<double>(ref) * kResplitLength &&
            halfCyclePeaks[0] > strokePeak * kStrongerPeak) {
            if (strokeDirection * s < 0.0f) strokeDirection = -strokeDirection;
            refLobe = h;
            report(diag::kResplit, h);
            resplitDone = true;
        }
    }

    if (zeroCrossing) {
        const float p1 = halfCyclePeaks[1];
        if (p1 > strokePeak) {
            if (p1 > strokePeak * kStrongerPeak) {
                refLobe = h - 1;
                report(diag::kReferenceLobe, truncSaturated(p1 * 10.0f / strokePeak));
            }
            slowHalfCycles = 0;
            strokePeak = p1;
        } else if (longerThanMs(halfCycleLengths[0], samplesPerMs, kSlowHalfCycleMs)) {
            ++slowHalfCycles;
            report(diag::kSlowHalfCycle, h);
        }
    }

    if (level > strokePeak * kNewStrokeJump) {
        // A much stronger stroke has begun: drop this one and let the new one start.
        endStroke();
        report(diag::kCancelJump, h);
        samplesSinceNote = truncSaturated(samplesPerMs * kCancelledStrokeAgeMs);
        return;
    }

    const int32_t scan = cyclesToScan;
    if (slowHalfCycles > scan || static_cast<double>(h) > static_cast<double>(scan + kScanExtraHalfCycles) + scan * kScanLengthShare ||
        h > kLastScannedHalfCycle) {
        report(diag::kScanLimit, halfCycleLengths[h - 1]);
        // After a re-split the reference may be the unfinished half-cycle: its
        // running length stands in for the one not recorded yet.
        const int32_t length = refLobe == h ? halfCycleSamples : halfCycleLengths[h - 1 - refLobe];
        decideNote(strokePeak, length, checkSideStick(length));
    }
}

// The first lobe is long enough to judge: decide now. The note decision ends the
// stroke; ending it once more reports a second stroke end.
void Detector::decideEarly(int32_t firstLobe) {
    decideNote(strokePeak, firstLobe, checkSideStick(firstLobe));
    endStroke();
}

// The opposite-polarity lobe dominates the first one: the stroke's real polarity
// is the other way round, and that lobe becomes the reference.
void Detector::correctPolarity(float s, float level) {
    const float q = peakGrowth / strokePeak / inputGain;
    const bool busy = toDouble(q) > toDouble(noiseReject) * kBusyActivity;
    const float kNeg = busy ? kFlipNegativeBusy : kFlipNegative;
    const float kPos = busy ? kFlipPositiveBusy : kFlipPositive;
    const bool opposite = strokeDirection * s < 0.0f;
    const bool flip = (strokeDirection < 0.0f && level > firstLobePeak * kNeg && opposite) ||
                      (strokeDirection > 0.0f && level > firstLobePeak * kPos && opposite);
    if (!flip) return;
    int32_t value = truncSaturated(level * 10.0f / firstLobePeak);
    if (strokeDirection > 0.0f) value = plus70(value);
    report(diag::kPolarityFlip, value, truncSaturated(peakGrowth * 1000.0f));
    refLobe = 1;
    strokeDirection = -strokeDirection;
}
