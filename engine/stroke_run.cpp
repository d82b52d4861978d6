// The stroke run of the sample loop. Between the zero crossings of a stroke
// most samples only move the slope, the valleys, the running half-cycle's peak
// and the stroke's peak: no level passes the gain calibration, the meter or
// the clip lamp, no request waits, no duration ends, and the stroke scan's
// tests all fail. Such samples run here with the hot state in locals (the
// output buffers are floats and could alias every float field), and the state
// is written back before any step of the full sample runs. A zero crossing
// takes the crossing's own steps (the half-cycle's record, the scan) as the
// full sample takes them, and the run goes on with the next half-cycle while
// they decided nothing. Any other sample that may decide something (a level
// that may flip the polarity, start a re-split or a new stroke, the first
// lobe's end of a negative stroke) goes, untouched, to the full steps
// (Detector::processSample).
//
// The tests that stay the same for a half-cycle are made once for it: the
// scan limit (the half-cycle count and the settings), the re-split's length
// (the reference lobe's), the level at which a new stroke begins (three times
// the stroke's peak, which moves at crossings alone from the second
// half-cycle on) and the levels a polarity flip needs.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "engine/detector.h"
#include "engine/engine_constants.h"
#include "engine/float_below.h"
#include "engine/history.h"
#include "engine/stroke_edges.h"
#include "params/numeric.h"

using namespace engine_constants;

int32_t Detector::runStroke(const float* channel, float* out0, float* out1, int32_t i, int32_t n) {
    // Without an input every sample is a zero, a crossing: nothing to run.
    if (!strokeActive || !channel || resetPending || saveDefaultPending || eventCount != 0) return i;
    if (receiver && out.holdsUrgent()) return i;  // the next hand-over is due at once
    const TimeLimits& limits = timeLimits.at(samplesPerMs);
    if (!limits.usableRate()) return i;
    const float gain = inputGain;
    if (!(gain > 0.0f && gain < INFINITY)) return i;
    // The startup check would run at the stroke's next sample.
    if (!defaultsChecked && samplesSinceNote > kStartupCheckSamples) return i;
    const int64_t crosstalk = limits.crosstalk;
    // Inside a stroke the time since the stroke stands still: at the crosstalk
    // window's end every sample tells the editor.
    if (samplesSinceStroke == crosstalk) return i;
    const bool meter = editorAttached;
    const int64_t vuHoldEnd = limits.vuHoldEnd;
    const bool holding = vuHoldSamples < vuHoldEnd;
    if (!holding && vuLevel != 0.0f) return i;  // the fall's first sample

    // How many samples may run before a duration ends or a held event falls
    // due: each limit is the last sample that still passes its test.
    int64_t budget = n - i;
    auto limitTo = [&budget](int64_t m) { budget = std::min(budget, m); };
    limitTo(int64_t{INT32_MAX} - halfCycleSamples);
    if (thruNoteActive)
        limitTo(crosstalk - thruHoldSamples);
    else if (thruHoldSamples > crosstalk)
        return i;
    limitTo(int64_t{heldEventsDueFrame} - blockPos - 1);
    if (clipShown) limitTo(limits.clipHoldEnd - clipHoldSamples - 1);
    if (holding) limitTo(vuHoldEnd - vuHoldSamples);
    if (budget <= 0) return i;
    int64_t end = i + budget;

    // Each test that would hand the sample to the full steps.
    const uint32_t epoch = settingsEpoch;
    const float rawLimit = calInput ? std::min(static_cast<float>(calPeak), kLargestInput) : kLargestInput;
    const float meterLimit = meter ? vuLevel : INFINITY;
    const float clipping = clipShown ? INFINITY : clipLevelFor(gain);
    // Both as one test: level >= clipping is level > the float below it (no
    // level is a NaN; the clipping level is positive), and a meter level that
    // is no number never rises.
    const float passes = std::min(float_below::next(clipping), meterLimit);
    const float signedGain = flipPhase ? -gain : gain;
    noiseFloor = noiseFloorFor(gain);
    const int32_t start = i;
    int32_t synced = i;  // the counters hold the samples before this index

    // One half-cycle of the stroke after another: its samples run here, its
    // closing zero crossing takes the crossing's own steps, and the run goes
    // on while they decided nothing.
    for (;;) {
        // The stroke scan's tests that hold for the whole half-cycle.
        const int32_t h = strokeHalfCycles;
        if (h > kLastScannedHalfCycle) return i;
        const int32_t scan = cyclesToScan;
        if (h >= 2 &&
            (slowHalfCycles > scan ||
             static_cast<double>(h) > static_cast<double>(scan + kScanExtraHalfCycles) + scan * kScanLengthShare))
            return i;  // the scan limit decides at this sample
        const float direction = strokeDirection;
        if (direction == 0.0f) return i;  // the scan's first sample sets it
        int64_t partEnd = end;
        // A negative stroke with a long first lobe is decided once the second
        // half-cycle outlasts the first.
        const int32_t firstLobe = halfCycleLengths[0];
        if (h == 1 && direction < 0.0f && static_cast<double>(firstLobe) > samplesPerMs * kEarlyNegativeDecisionMs)
            partEnd = std::min(partEnd, int64_t{i} + firstLobe - halfCycleSamples);
        if (partEnd <= i) return i;

        float strokeLevel = strokePeak;
        const float first = firstLobePeak;
        // From the second half-cycle on: a new stroke and a re-split. The
        // re-split waits until the half-cycle lasts longer than 2.5 times the
        // reference lobe: from the first count c with double(c) > 2.5 * ref,
        // where the product is exact in double for any 32-bit ref.
        const float jumpLevel = h >= 2 ? strokeLevel * kNewStrokeJump : INFINITY;
        float resplitLevel = INFINITY;
        int64_t resplitFrom = INT64_MAX;
        if (h >= 2 && !resplitDone && refLobe != h) {
            resplitLevel = strokeLevel * kStrongerPeak;
            resplitFrom = stroke_edges::firstResplitCount(halfCycleLengths[h - 1 - refLobe]);
        }
        // In the second half-cycle: a level above the first lobe's by the
        // smallest factor a flip takes (busy or not), in the direction opposite
        // to the stroke's, at a turning point.
        const float flipLevel = stroke_edges::flipFloor(direction, first);

        // The hot state; the half-cycle's length as the index it started after.
        float prev = prevSample;
        // Every sample of a half-cycle has its sign (a zero would have closed
        // it), so the crossing test against the previous sample comes down to
        // the new one reaching zero or beyond from that side: s * side <= 0,
        // exact since side is +1 or -1. A half-cycle that opened on a zero
        // (each next sample crosses) goes to the full steps.
        if (!(prev > 0.0f) && !(prev < 0.0f)) return i;
        const float side = prev > 0.0f ? 1.0f : -1.0f;
        float prevSl = prevSlope;
        float peak = halfCyclePeaks[0];
        bool newPeak = false;
        const int64_t halfCycleOrigin = int64_t{i} - 1 - halfCycleSamples;
        bool crossing = false;
        // One loop for each part of the scan (before the first crossing, in the
        // second half-cycle, from the third on), each with only its own tests;
        // from the third on, the re-split's test only once the half-cycle is
        // long enough for it.
        auto run = [&](auto part, auto resplitWatch, int64_t stop) {
            constexpr int kPart = decltype(part)::value;
            for (; i < stop; ++i) {
                const float x = channel[i];
                if (!(std::fabs(x) <= rawLimit)) break;
                const float s = x * signedGain;
                const float level = std::fabs(s);
                if (level > passes) break;  // the meter rises or the lamp lights
                // prev <= 0 <= s or prev >= 0 >= s: the half-cycle ends here.
                crossing = s * side <= 0.0f;
                if (crossing) break;
                const float sl = s - prev;
                const bool turningPoint = sl * prevSl <= 0.0f;
                if constexpr (kPart == 1) {
                    if (level > strokeLevel && first == 0.0f) break;  // the first lobe's peak is kept
                    if (turningPoint && first != 0.0f && direction * s < 0.0f && level > flipLevel) break;
                } else if constexpr (kPart == 2) {
                    if constexpr (decltype(resplitWatch)::value) {
                        const float runningPeak = level > peak ? level : peak;
                        if (runningPeak > resplitLevel) break;
                    }
                    if (level > jumpLevel) break;
                }

                // From here on the sample is this run's; its outputs stay silent,
                // written after its input was read.
                if (out0) out0[i] = 0.0f;
                if (out1) out1[i] = 0.0f;
                if ((sl * prevSl < 0.0f) & (sl * s > 0.0f)) {
                    shiftOlder(valleyPos);
                    shiftOlder(valleyLevel);
                    valleyPos[0] = static_cast<int32_t>(i - halfCycleOrigin);
                    valleyLevel[0] = level;
                }
                if (level > peak) {
                    peak = level;
                    newPeak = true;
                }
                if constexpr (kPart == 0) {
                    if (turningPoint && level > strokeLevel) strokeLevel = level;
                } else if constexpr (kPart == 1) {
                    if (level > strokeLevel) strokeLevel = level;
                }
                prev = s;
                prevSl = sl;
            }
        };
        if (h == 0) {
            run(std::integral_constant<int, 0>{}, std::false_type{}, partEnd);
        } else if (h == 1) {
            run(std::integral_constant<int, 1>{}, std::false_type{}, partEnd);
        } else {
            // The first index whose count reaches the re-split's length.
            const int64_t resplitAt = resplitFrom == INT64_MAX ? INT64_MAX : halfCycleOrigin + resplitFrom;
            const int64_t shortEnd = std::min(partEnd, resplitAt);
            run(std::integral_constant<int, 2>{}, std::false_type{}, shortEnd);
            if (i >= shortEnd) run(std::integral_constant<int, 2>{}, std::true_type{}, partEnd);
        }

        // Everything the run's samples did, as the full steps leave it; a
        // crossing's sample is counted too: up to its crossing step it is
        // like the rest.
        const int32_t through = crossing ? i : i - 1;
        const int32_t k = through + 1 - synced;
        if (k == 0) return i;
        synced = through + 1;
        blockPos += k;
        halfCycleSamples = static_cast<int32_t>(through - halfCycleOrigin);
        if (thruNoteActive) thruHoldSamples += k;
        if (clipShown) clipHoldSamples += k;
        if (holding) {
            vuHoldSamples += k;
        } else {
            vuLevel = 0.0f;
            if (meter) out.pushMeterFalls(k);
        }
        // The gate follows the recorded level: the same answer at every
        // sample of the run, since only a note or MIDI thru changes it.
        if (loadSharedNoteLevel() != 0)
            crosstalkGate = !ownNoteSent;
        else if (!ownNoteSent)
            crosstalkGate = false;
        if (newPeak) {
            halfCyclePeaks[0] = peak;
            peakTimeCount = samplesSinceStroke;
            peakTimePending = true;
        }
        strokePeak = strokeLevel;
        prevSample = prev;
        prevSlope = prevSl;
        slope = prevSl;
        if (!crossing) return i;

        // The crossing's sample from its slope on, as processSample runs it;
        // a glue that watches the gate hears of the run's samples first.
        if (gateWatch) watchGate(start);
        const float s = channel[i] * signedGain;
        const float level = std::fabs(s);
        trackSlopeAndValleys(s, level);
        const int before = out.size();
        const bool urgentBefore = out.holdsUrgent();  // without a receiver it may stay so
        handleZeroCrossing();
        updateHalfCyclePeak(level);
        if (strokeActive) scanStroke(s, level, true);
        prevSample = s;
        prevSlope = slope;
        if (gateWatch) watchGate(i);
        if (out0) out0[i] = 0.0f;
        if (out1) out1[i] = 0.0f;
        const bool decided = !strokeActive || eventCount != 0 || out.size() != before || out.holdsUrgent() != urgentBefore;
        ++i;
        if (decided) {
            flushQueue();
            handOver();
            // Without a receiver the events wait: the sample loop sees to
            // the room they take.
            if (!receiver) return i;
        }
        // A diagnostic handed over changes nothing the run planned with,
        // unless the receiver applied a parameter: then it ends, as it does
        // when the stroke was decided or cancelled.
        if (!strokeActive || (receiver && out.holdsUrgent()) || eventCount != 0 || settingsEpoch != epoch) return i;
        // The hand-over may have brought held events due sooner.
        end = std::min(end, int64_t{i} + heldEventsDueFrame - blockPos - 1);
        synced = i;
        if (i >= end) return i;
    }
}
