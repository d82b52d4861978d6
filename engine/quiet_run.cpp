// The quiet run of the sample loop. Between strokes almost every sample only
// moves counters, the slope and the running half-cycle's peak: no level
// passes the gain calibration, the meter or the clip lamp, no request waits,
// and no duration ends. Such samples run here with the hot state in locals
// (the output buffers are floats and could alias every float field, and a call
// would spill the registers), and the state is written back before any step of
// the full sample runs. A zero crossing is recorded with the very steps the
// full sample takes (engine/lobe_record.h); a learning step or an onset test
// that may act runs as the full sample runs it, in the same order.
//
// What is planned ahead is planned exactly: the number of samples until a
// duration ends comes from the same comparisons the steps make (sample counts
// from engine/time_limits.h), the clip test's level from engine/clip_level.h,
// and a level that no onset test of the run can pass from the decay model's
// bracket at the run's last sample (the model only falls with time). A sample
// the run cannot take goes, untouched, to the full steps (Detector::process).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "decision/decision_constants.h"
#include "engine/clip_level.h"
#include "engine/detector.h"
#include "engine/engine_constants.h"
#include "engine/history.h"
#include "engine/lobe_record.h"
#include "params/numeric.h"

using namespace engine_constants;

namespace {

// The first sample at or after `from` (before `end`) that is not a zero of
// either sign. Eight at a time while they are all zero.
int32_t endOfZeros(const float* channel, int32_t from, int32_t end) {
    if (!channel) return end;
    int32_t j = from;
    for (; j + 8 <= end; j += 8) {
        uint32_t bits[8];
        std::memcpy(bits, channel + j, sizeof bits);
        uint32_t any = 0;
        for (uint32_t b : bits) any |= b << 1;  // the sign bit alone is still a zero
        if (any != 0) break;
    }
    while (j < end && (std::bit_cast<uint32_t>(channel[j]) << 1) == 0) ++j;
    return j;
}

}  // namespace

// Past the hold-off, a level at or below the floor of the run's last sample
// cannot pass the onset test; three times the last note's level always does.
inline bool Detector::onsetMayPass(float level, float retrigger, float& floor, int32_t latestSinceNote) const {
    if (level > retrigger) return true;
    if (floor != floor) floor = onsetFloorUntil(latestSinceNote);
    return level > floor;
}

int32_t Detector::runQuiet(const float* channel, float* out0, float* out1, int32_t i, int32_t n) {
    if (strokeActive || strokeJustStarted || resetPending || saveDefaultPending || eventCount != 0) return i;
    const uint32_t epoch = settingsEpoch;
    if (receiver && out.holdsUrgent()) return i;  // the next hand-over is due at once
    const TimeLimits& limits = timeLimits.at(samplesPerMs);
    if (!limits.usableRate()) return i;
    const float gain = inputGain;
    if (!(gain > 0.0f && gain < INFINITY)) return i;
    const bool meter = editorAttached;
    const int64_t vuHoldEnd = limits.vuHoldEnd;
    const bool holding = vuHoldSamples < vuHoldEnd;
    if (!holding && vuLevel != 0.0f) return i;  // the fall's first sample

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
    if (holding) limitTo(vuHoldEnd - vuHoldSamples);
    if (budget <= 0) return i;
    int32_t end = i + static_cast<int32_t>(budget);

    // Settings, as the steps read them.
    noiseFloor = static_cast<float>(kRawNoiseFloor / static_cast<double>(gain));
    if (std::bit_cast<uint32_t>(gain) != clipGainBits) {
        clipGainBits = std::bit_cast<uint32_t>(gain);
        clipFrom = clip_level::smallestClipping(gain);
    }
    const bool calibrating = calInput;
    // Each test that would hand the sample to the full steps, as one comparison.
    const float calibrationLimit = calibrating ? static_cast<float>(calPeak) : INFINITY;
    const float meterLimit = meter ? vuLevel : INFINITY;
    const float clipping = clipShown ? INFINITY : clipFrom;
    // level > meterLimit or level >= clipping, as one comparison: a level at
    // or above a float is one above the float below it (infinity's is the
    // largest finite float).
    const float tripLevel = std::min(meterLimit, std::nextafter(clipping, 0.0f));
    // A flipped sample scaled by the gain is the sample scaled by the negated
    // gain, to the bit.
    const float signedGain = flipPhase ? -gain : gain;
    const float floorLevel = thresh * gain;
    const float trigger = floorLevel + noiseFloor;
    const float last = lastNoteLevel;
    // The onset test passes at once above three times the last note's level;
    // below that nothing passes during the hold-off, nor at or below the
    // lower end of the decay model's bracket at the run's last sample.
    const float retrigger = last > 0.0f ? decision_constants::kRetriggerLoudness * last : INFINITY;
    // Worked out when first needed (NaN until then).
    float envelopeFloor = NAN;
    const int32_t latestSinceNote = samplesSinceNote + static_cast<int32_t>(budget);
    const bool silenceLane = !calibrating || samplesSinceStroke >= limits.afterStrokeWindowEnd();
    bool onsetArmed = armed;

    // The hot state. Counters are kept as the sample index they were last
    // written back at; the half-cycle's length as the index it started after.
    float prev = prevSample;
    float prevSl = prevSlope;
    float peak = halfCyclePeaks[0];
    int64_t halfCycleOrigin = int64_t{i} - 1 - halfCycleSamples;
    int32_t synced = i;  // counters hold the samples before this index
    const int32_t first = i;
    int32_t zeroedTo = i;  // outputs written before this index
    bool newPeak = false;
    int32_t peakIndex = 0;
    // The first sample whose onset test is past the hold-off, for the
    // counters as written back at `synced`.
    const int64_t holdOffEnd = limits.holdOffEnd;
    auto holdOffStart = [&] { return holdOffEnd - samplesSinceNote - 1 + synced; };
    int64_t holdOffFrom = holdOffStart();

    // What the learning steps read: the counters, the running half-cycle and
    // its peak, up to and with sample `through`.
    auto writeCounters = [&](int32_t through) {
        const int32_t k = through + 1 - synced;
        if (newPeak) {
            peakTimeCount = samplesSinceStroke + (peakIndex + 1 - synced);
            peakTimePending = true;
            newPeak = false;
        }
        blockPos += k;
        samplesSinceNote += k;
        samplesSinceStroke += k;
        if (thruNoteActive) thruHoldSamples += k;
        if (clipShown) clipHoldSamples += k;
        if (holding) vuHoldSamples += k;
        if (!holding && meter) out.pushMeterFalls(k);
        synced = through + 1;
        halfCycleSamples = static_cast<int32_t>(through - halfCycleOrigin);
        halfCyclePeaks[0] = peak;
        holdOffFrom = holdOffStart();
    };
    // Everything, up to and with sample `through`, before the full steps take
    // over or at the end of the run.
    auto writeBack = [&](int32_t through) {
        writeCounters(through);
        if (through >= first) {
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
        if (!holding) vuLevel = 0.0f;
        // The silent outputs of the run's samples, each after its input was
        // read and before anything they decided is handed over.
        if (through >= zeroedTo) {
            if (out0) std::fill(out0 + zeroedTo, out0 + through + 1, 0.0f);
            if (out1) std::fill(out1 + zeroedTo, out1 + through + 1, 0.0f);
            zeroedTo = through + 1;
        }
    };
    // The rest of a sample that took the full steps from its crossing or its
    // onset test on.
    auto finishSample = [&](float s, float sl) {
        prevSample = s;
        prevSlope = sl;
        flushQueue();
        handOver();
        return i + 1;
    };

    for (; i < end; ++i) {
        const float x = channel ? usableInput(channel[i]) : 0.0f;
        if (std::fabs(x) > calibrationLimit) break;
        const float s = x * signedGain;
        const float level = std::fabs(s);
        if (level > tripLevel) break;

        // From here on the sample is this run's.
        const float sl = s - prev;
        if ((sl * prevSl < 0.0f) & (sl * s > 0.0f)) {
            shiftOlder(valleyPos);
            shiftOlder(valleyLevel);
            valleyPos[0] = static_cast<int32_t>(i - halfCycleOrigin);
            valleyLevel[0] = level;
        }
        // prev <= 0 <= s or prev >= 0 >= s, without a branch on either.
        const bool crossing = (std::min(prev, s) <= 0.0f) & (std::max(prev, s) >= 0.0f);
        if (crossing) {
            const bool settled = recordLobe<false>(static_cast<int32_t>(i - halfCycleOrigin), peak);
            halfCycleOrigin = i;
            peak = 0.0f;  // a settled half-cycle had none
            if (settled) {
                peakGrowth = 0.0f;
                growthPending = false;
            } else {
                growthPending = true;
            }
            // The noise learning and the decay learning, with the first test
            // of each made here: where it fails the step does nothing.
            const int32_t since = i + 1 - synced;
            bool learns = false;
            if (!calibrating) {
                armed = true;
                onsetArmed = true;
            } else if (limits.quietLongerThan500Ms(samplesSinceNote + since)) {
                if (settled) {
                    armed = false;
                    onsetArmed = false;
                } else {
                    learns = true;
                }
            }
            const bool decays = calibrating && limits.afterStrokeWindow(samplesSinceStroke + since);
            if (learns || decays) {
                writeCounters(i);
                const int before = out.size();
                if (learns) learnNoiseThreshold();
                if (decays) learnScanLengthAndDecay();
                onsetArmed = armed;
                if (eventCount != 0 || out.size() != before || out.holdsUrgent()) {
                    // It decided something: the rest of the sample the full way.
                    writeBack(i);
                    slope = sl;
                    updateHalfCyclePeak(level);
                    if (!strokeActive) detectOnset(s, level);
                    if (strokeActive) scanStroke(s, level, true);
                    const int32_t next = finishSample(s, sl);
                    // A diagnostic or a learned value handed over changes
                    // nothing the run planned with, unless the receiver
                    // applied a parameter or a stroke began: then it ends.
                    if (strokeActive || !receiver || out.holdsUrgent() || eventCount != 0 ||
                        settingsEpoch != epoch)
                        return next;
                    // The hand-over may have brought held events due sooner.
                    end = static_cast<int32_t>(
                        std::min<int64_t>(end, int64_t{i} + heldEventsDueFrame - blockPos));
                    prev = prevSample;
                    prevSl = prevSlope;
                    peak = halfCyclePeaks[0];
                    halfCycleOrigin = int64_t{i} - halfCycleSamples;
                    holdOffFrom = holdOffStart();
                    onsetArmed = armed;
                    continue;
                }
            }
            if (settled && level == 0.0f && silenceLane && !(0.0f > trigger) && !(0.0f > meterLimit) &&
                !(0.0f > calibrationLimit)) {
                // Digital silence on settled histories: every zero that follows
                // is a one-sample half-cycle recorded as settled, and changes
                // nothing but the counters (and, past 500 ms of quiet while
                // calibrating, disarms: at once, since the quiet only grows).
                const int32_t zerosEnd = endOfZeros(channel, i + 1, end);
                if (zerosEnd > i + 1) {
                    const int32_t lastZero = zerosEnd - 1;
                    auto scaled = [&](int32_t k) { return (channel ? channel[k] : 0.0f) * signedGain; };
                    const float sLast = scaled(lastZero);
                    const float sBefore = lastZero - 1 > i ? scaled(lastZero - 1) : s;
                    if (calibrating && limits.quietLongerThan500Ms(samplesSinceNote + (lastZero + 1 - synced))) {
                        armed = false;
                        onsetArmed = false;
                    }
                    prev = sLast;
                    prevSl = sLast - sBefore;
                    halfCycleOrigin = lastZero;
                    i = lastZero;
                    continue;
                }
            }
        }
        if (level > peak) {
            peak = level;
            peakIndex = i;
            newPeak = true;
        }
        // The onset test only where it can pass: above the trigger, moving
        // away from zero (its last condition, tested first), and far above the
        // last note or past the hold-off and above the model's floor. The test
        // itself changes nothing.
        if (onsetArmed && level > trigger && s * sl > 0.0f && (level > retrigger || i >= holdOffFrom) &&
            onsetMayPass(level, retrigger, envelopeFloor, latestSinceNote) &&
            onsetQualifiesAt(s, samplesSinceNote + (i + 1 - synced))) {
            writeBack(i);
            slope = sl;
            detectOnset(s, level);
            if (strokeActive) scanStroke(s, level, crossing);
            return finishSample(s, sl);
        }
        prev = s;
        prevSl = sl;
    }
    writeBack(i - 1);
    return i;
}
