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
// (Detector::processSample). A level that raises the meter and does nothing
// else stays in the run while a receiver is set: the state is written back,
// the meter rises and is handed over, and the run goes on with the new hold if
// the receiver asked for nothing; if it did, the rest of that sample takes the
// steps after the input stage (Detector::processSampleAfterInput).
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
    bool holding = vuHoldSamples < vuHoldEnd;
    if (!holding && vuLevel != 0.0f) return i;  // the fall's first sample

    // How many samples may run before a duration ends or a held event falls
    // due: each limit is the last sample that still passes its test. The
    // meter's hold apart: a rise inside the run starts it again.
    int64_t budget = n - i;
    auto limitTo = [&budget](int64_t m) { budget = std::min(budget, m); };
    limitTo(int64_t{INT32_MAX} - halfCycleSamples);
    if (thruNoteActive)
        limitTo(crosstalk - thruHoldSamples);
    else if (thruHoldSamples > crosstalk)
        return i;
    limitTo(int64_t{heldEventsDueFrame} - blockPos - 1);
    if (clipShown) limitTo(limits.clipHoldEnd - clipHoldSamples - 1);
    int64_t unheldEnd = i + budget;
    int64_t end = holding ? std::min(unheldEnd, int64_t{i} + vuHoldEnd - vuHoldSamples) : unheldEnd;
    if (end <= i) return i;

    // Each test that would hand the sample to the full steps.
    const uint32_t epoch = settingsEpoch;
    const float rawLimit = calInput ? std::min(static_cast<float>(calPeak), kLargestInput) : kLargestInput;
    const float clipping = clipShown ? INFINITY : clipLevelFor(gain);
    // Both as one test: level >= clipping is level > the float below it (no
    // level is a NaN; the clipping level is positive), and a meter level that
    // is no number never rises.
    const float belowClipping = float_below::next(clipping);
    float passes = std::min(belowClipping, meter ? vuLevel : INFINITY);
    // A level that only raises the meter stays in the run when there is a
    // receiver to hand the meter to at once (without one the buffer's room is
    // the sample loop's to watch).
    const bool meterRisesHere = receiver != nullptr;
    const float signedGain = flipPhase ? -gain : gain;
    noiseFloor = noiseFloorFor(gain);
    const int32_t start = i;
    int32_t synced = i;  // the counters hold the samples before this index
    // The sample whose input stage (the meter's rise and its hand-over) ran
    // here: if the run stops at it, the rest of it follows at once.
    int32_t inputDone = -1;
    auto leave = [&](int32_t at) {
        if (at != inputDone) return at;
        const float s = channel[at] * signedGain;
        ++vuHoldSamples;  // the rise's sample, held
        if (clipShown) ++clipHoldSamples;
        processSampleAfterInput(s, std::fabs(s));
        if (gateWatch) watchGate(at);
        if (out0) out0[at] = 0.0f;
        if (out1) out1[at] = 0.0f;
        flushQueue();
        handOver();
        return at + 1;
    };

    // One half-cycle of the stroke after another: its samples run here, its
    // closing zero crossing takes the crossing's own steps, and the run goes
    // on while they decided nothing.
    for (;;) {
        // The stroke scan's tests that hold for the whole half-cycle.
        const int32_t h = strokeHalfCycles;
        if (h > kLastScannedHalfCycle) return leave(i);
        const int32_t scan = cyclesToScan;
        if (h >= 2 &&
            (slowHalfCycles > scan ||
             static_cast<double>(h) > static_cast<double>(scan + kScanExtraHalfCycles) + scan * kScanLengthShare))
            return leave(i);  // the scan limit decides at this sample
        const float direction = strokeDirection;
        if (direction == 0.0f) return leave(i);  // the scan's first sample sets it
        int64_t partEnd = end;
        // A negative stroke with a long first lobe is decided once the second
        // half-cycle outlasts the first.
        const int32_t firstLobe = halfCycleLengths[0];
        if (h == 1 && direction < 0.0f && static_cast<double>(firstLobe) > samplesPerMs * kEarlyNegativeDecisionMs)
            partEnd = std::min(partEnd, int64_t{i} + firstLobe - halfCycleSamples);
        if (partEnd <= i) return leave(i);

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
        if (!(prev > 0.0f) && !(prev < 0.0f)) return leave(i);
        const float side = prev > 0.0f ? 1.0f : -1.0f;
        float prevSl = prevSlope;
        float peak = halfCyclePeaks[0];
        bool newPeak = false;
        const int64_t halfCycleOrigin = int64_t{i} - 1 - halfCycleSamples;
        bool crossing = false;
        bool rising = false;
        // One loop for each part of the scan (before the first crossing, in the
        // second half-cycle, from the third on), each with only its own tests;
        // from the third on, the re-split's test only once the half-cycle is
        // long enough for it.
        auto runSamples = [&](auto part, auto resplitWatch, auto bothOutputs, int64_t stop) {
            constexpr int kPart = decltype(part)::value;
            for (; i < stop; ++i) {
                const float x = channel[i];
                if (!(std::fabs(x) <= rawLimit)) break;
                const float s = x * signedGain;
                const float level = std::fabs(s);
                if (level > passes) {  // the meter rises or the lamp lights
                    rising = meterRisesHere && level <= belowClipping;
                    break;
                }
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
                if constexpr (decltype(bothOutputs)::value) {
                    out0[i] = 0.0f;
                    out1[i] = 0.0f;
                } else {
                    if (out0) out0[i] = 0.0f;
                    if (out1) out1[i] = 0.0f;
                }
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
        // Both outputs there, as nearly always: their tests out of the loop.
        auto run = [&](auto part, auto resplitWatch, int64_t stop) {
            if (out0 && out1)
                runSamples(part, resplitWatch, std::true_type{}, stop);
            else
                runSamples(part, resplitWatch, std::false_type{}, stop);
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
        if (k != 0) {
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
        }
        if (rising) {
            // The meter's rise, as the sample's input stage makes it, and its
            // hand-over; a glue that watches the gate hears of the run's
            // samples first. The sample's counts (the hold's, the lamp's)
            // join the run's or the rest of the sample's.
            if (k != 0 && gateWatch) watchGate(start);
            const float level = std::fabs(channel[i] * signedGain);
            vuLevel = level;
            vuHoldSamples = 0;
            out.toEditor(kGuiVU, level);
            inputDone = i;
            handOver();
            // The run goes on with the new hold unless the receiver asked for
            // something or held events fall due at this sample.
            unheldEnd = std::min(unheldEnd, int64_t{i} + heldEventsDueFrame - blockPos - 1);
            end = std::min(unheldEnd, int64_t{i} + vuHoldEnd);
            if (settingsEpoch != epoch || resetPending || saveDefaultPending || out.holdsUrgent() || eventCount != 0 ||
                editorAttached != meter || end <= i)
                return leave(i);
            holding = true;
            passes = std::min(belowClipping, level);
            continue;  // the sample again, from its input on
        }
        if (!crossing) return leave(i);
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
        // unless the receiver applied a parameter or closed the editor (whose
        // meter the run feeds): then it ends, as it does when the stroke was
        // decided or cancelled.
        if (!strokeActive || (receiver && out.holdsUrgent()) || eventCount != 0 || settingsEpoch != epoch ||
            editorAttached != meter)
            return i;
        // The hand-over may have brought held events due sooner.
        unheldEnd = std::min(unheldEnd, int64_t{i} + heldEventsDueFrame - blockPos - 1);
        end = std::min(end, unheldEnd);
        synced = i;
        if (i >= end) return i;
    }
}
