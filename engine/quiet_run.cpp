// The quiet run of the sample loop. Between strokes almost every sample only
// moves counters, the slope and the running half-cycle's peak: no level
// passes the gain calibration, the meter or the clip lamp, no request waits,
// and no duration ends. Such samples run here with the hot state in locals
// (the compiler keeps it in registers: the output buffers are floats and could
// otherwise alias every float field), and the state is written back before any
// step of the full sample runs. A zero crossing and a level above the trigger
// take the very steps the full sample takes, in the same order.
//
// What is planned ahead is planned exactly: the number of samples until a
// duration ends is found with the same comparisons the steps make (sample
// counts from engine/time_limits.h), and the clip test's level from
// engine/clip_level.h. A sample the run cannot take goes, untouched, to the
// full steps (Detector::process).
#include <algorithm>
#include <cmath>

#include "decision/decision_constants.h"
#include "engine/clip_level.h"
#include "engine/detector.h"
#include "engine/engine_constants.h"
#include "engine/history.h"
#include "engine/lobe_record.h"
#include "params/numeric.h"

using namespace engine_constants;

int32_t Detector::runQuiet(const float* channel, float* out0, float* out1, int32_t i, int32_t n) {
    if (strokeActive || strokeJustStarted || resetPending || saveDefaultPending || eventCount != 0) return i;
    if (receiver && out.holdsUrgent()) return i;  // the next hand-over is due at once
    const TimeLimits& limits = timeLimits.at(samplesPerMs);
    if (!limits.usableRate()) return i;
    const float gain = inputGain;
    if (!(gain > 0.0f && gain < INFINITY)) return i;

    // How many samples may run before a duration ends or a held event falls
    // due: each limit is the last sample that still passes its test.
    int64_t budget = n - i;
    auto limitTo = [&budget](int64_t m) { budget = std::min(budget, m); };
    if (!defaultsChecked) limitTo(int64_t{kStartupCheckSamples} + 1 - samplesSinceNote);
    limitTo(int64_t{INT32_MAX} - halfCycleSamples);
    limitTo(int64_t{INT32_MAX} - std::max(samplesSinceNote, samplesSinceStroke));
    const int64_t crosstalk = limits.crosstalk;
    if (thruNoteActive)
        limitTo(crosstalk - thruHoldSamples);
    else if (thruHoldSamples > crosstalk)
        return i;
    if (samplesSinceStroke < crosstalk) limitTo(crosstalk - samplesSinceStroke - 1);
    limitTo(int64_t{heldEventsDueFrame} - blockPos - 1);
    if (clipShown) limitTo(limits.clipHoldEnd - clipHoldSamples - 1);
    if (budget <= 0) return i;

    // Settings, as the steps read them.
    noiseFloor = static_cast<float>(kRawNoiseFloor / static_cast<double>(gain));
    if (std::bit_cast<uint32_t>(gain) != clipGainBits) {
        clipGainBits = std::bit_cast<uint32_t>(gain);
        clipFrom = clip_level::smallestClipping(gain);
    }
    const float clipping = clipShown ? INFINITY : clipFrom;
    const bool calibrating = calInput;
    const float calibrated = calPeak;
    const bool flip = flipPhase;
    const bool meter = editorAttached;
    const float trigger = thresh * gain + noiseFloor;
    const float last = lastNoteLevel;
    // The onset test passes at once above three times the last note's level;
    // below that nothing passes during the hold-off.
    const float retrigger = last > 0.0f ? decision_constants::kRetriggerLoudness * last : INFINITY;
    const int64_t holdOffEnd = limits.holdOffEnd;
    const int64_t vuHoldEnd = limits.vuHoldEnd;
    bool onsetArmed = armed;

    // The hot state.
    float prev = prevSample;
    float prevSl = prevSlope;
    float peak = halfCyclePeaks[0];
    float vu = vuLevel;
    int32_t vuHold = vuHoldSamples;
    int32_t halfCycle = halfCycleSamples;
    int32_t steps = 0;  // samples run since the counters were written back
    int32_t falls = 0;
    bool newPeak = false;
    int32_t peakCount = 0;
    const int32_t first = i;

    // What the steps of a zero crossing read: the counters, the running
    // half-cycle and its peak.
    auto writeCounters = [&] {
        blockPos += steps;
        samplesSinceNote += steps;
        samplesSinceStroke += steps;
        if (thruNoteActive) thruHoldSamples += steps;
        if (clipShown) clipHoldSamples += steps;
        steps = 0;
        halfCycleSamples = halfCycle;
        halfCyclePeaks[0] = peak;
        if (newPeak) {
            peakTimeCount = peakCount;
            peakTimePending = true;
            newPeak = false;
        }
    };
    // Everything, before the full steps (sample i is the run's) or at the end
    // of the run (sample i is not).
    auto writeBack = [&](bool withSampleI) {
        writeCounters();
        if (i + (withSampleI ? 1 : 0) > first) {
            // The gate follows the recorded level: the same answer at every
            // sample of the run, since only a note or MIDI thru changes it.
            if (loadSharedNoteLevel() != 0)
                crosstalkGate = !ownNoteSent;
            else if (!ownNoteSent)
                crosstalkGate = false;
        }
        prevSample = prev;
        prevSlope = prevSl;
        slope = prevSl;
        vuLevel = vu;
        vuHoldSamples = vuHold;
        if (falls > 0) out.pushMeterFalls(falls);
        falls = 0;
    };
    // The rest of a sample that took the full steps from its crossing or its
    // onset test on.
    auto finishSample = [&](float s, float sl) {
        prevSample = s;
        prevSlope = sl;
        if (out0) out0[i] = 0.0f;
        if (out1) out1[i] = 0.0f;
        flushQueue();
        handOver();
        settlePeakTime();
        settleGrowth();
        return i + 1;
    };

    const int32_t end = i + static_cast<int32_t>(budget);
    for (; i < end; ++i) {
        float x = channel ? usableInput(channel[i]) : 0.0f;
        if (calibrating && std::fabs(x) > calibrated) break;
        if (flip) x = -x;
        const float s = x * gain;
        const float level = std::fabs(s);
        if (meter && level > vu) break;
        if (level >= clipping) break;

        // From here on the sample is this run's.
        if (vuHold < vuHoldEnd) {
            ++vuHold;
        } else {
            vu = 0.0f;
            if (meter) ++falls;
        }
        ++steps;
        ++halfCycle;
        const float sl = s - prev;
        if ((sl * prevSl < 0.0f) & (sl * s > 0.0f)) {
            shiftOlder(valleyPos);
            shiftOlder(valleyLevel);
            valleyPos[0] = halfCycle;
            valleyLevel[0] = level;
        }
        const bool crossing = ((prev <= 0.0f) & (s >= 0.0f)) | ((prev >= 0.0f) & (s <= 0.0f));
        if (crossing) {
            const bool settled = recordLobe<false>(halfCycle, peak);
            halfCycle = 0;
            peak = 0.0f;  // a settled half-cycle had none
            if (settled) {
                peakGrowth = 0.0f;
                growthPending = false;
            } else {
                growthPending = true;
            }
            // The noise learning and the decay learning, with the first test
            // of each made here: where it fails the step does nothing.
            const int32_t sinceNote = samplesSinceNote + steps;
            bool learns = false;
            if (!calibrating) {
                armed = true;
                onsetArmed = true;
            } else if (limits.quietLongerThan500Ms(sinceNote)) {
                if (settled) {
                    armed = false;
                    onsetArmed = false;
                } else {
                    learns = true;
                }
            }
            const bool decays = calibrating && limits.afterStrokeWindow(samplesSinceStroke + steps);
            if (learns || decays) {
                writeCounters();
                const int before = out.size();
                if (learns) learnNoiseThreshold();
                if (decays) learnScanLengthAndDecay();
                onsetArmed = armed;
                if (eventCount != 0 || out.size() != before || out.holdsUrgent()) {
                    // It decided something: the rest of the sample the full way.
                    writeBack(true);
                    slope = sl;
                    updateHalfCyclePeak(level);
                    settleGrowth();
                    if (!strokeActive) detectOnset(s, level);
                    if (strokeActive) scanStroke(s, level, true);
                    return finishSample(s, sl);
                }
            }
        }
        if (level > peak) {
            peak = level;
            peakCount = samplesSinceStroke + steps;
            newPeak = true;
        }
        // The onset test only where it can pass: above the trigger, moving
        // away from zero (its last condition, tested first), past the
        // hold-off or far above the last note. The test itself changes nothing.
        if (onsetArmed && level > trigger && s * sl > 0.0f &&
            (level > retrigger || samplesSinceNote + steps >= holdOffEnd) &&
            onsetQualifiesAt(s, samplesSinceNote + steps)) {
            writeBack(true);
            slope = sl;
            settleGrowth();
            detectOnset(s, level);
            if (strokeActive) scanStroke(s, level, crossing);
            return finishSample(s, sl);
        }
        prev = s;
        prevSl = sl;
        if (out0) out0[i] = 0.0f;
        if (out1) out1[i] = 0.0f;
    }
    writeBack(false);
    settlePeakTime();
    settleGrowth();
    return i;
}
