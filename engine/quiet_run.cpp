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
// bracket at the run's last sample and the margin above it (the model only
// falls with time). A sample
// the run cannot take goes, untouched, to the full steps (Detector::process).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "decision/decision_constants.h"
#include "engine/clip_level.h"
#include "engine/crossing_scan.h"
#include "engine/decay_learning.h"
#include "engine/detector.h"
#include "engine/engine_constants.h"
#include "engine/float_below.h"
#include "engine/history.h"
#include "engine/lobe_record.h"
#include "engine/pending_lobes.h"
#include "engine/quiet_input_limit.h"
#include "engine/scanned_half_cycles.h"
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

// The level g with (level > g) == (level > a && level > b) for every level
// that is a number.
inline float aboveBoth(float a, float b) { return (a != a || b != b) ? NAN : std::max(a, b); }
// The level g with (level > g) == (level > a || level > b) for every level
// that is a number.
inline float aboveEither(float a, float b) {
    if (a != a) return b;
    if (b != b) return a;
    return std::min(a, b);
}

// What the look-ahead from a crossing works with.
struct LookAhead {
    const float* channel;
    int32_t end;  // of the run
    float inputLimit, signedGain;
    float gate;          // of the onset test, for every sample of the scan
    float heldGate;      // and for the samples before heldBefore (the hold-off)
    int64_t heldBefore;
    int32_t since;  // samplesSinceNote of sample j is since + j
};

// From crossing i (its sample in `running`) on, unless it is a zero: the scan
// (engine/crossing_scan.h), and the records of the half-cycles it passed,
// which leave `running` at the sample it stopped at, which it returns. Past
// 20 half-cycles the histories hold only the last 20 and each record depends
// on its own samples alone, so the records start at the crossing that opens
// the 20th-last of them. Not inlined: the quiet run's loop keeps its registers
// for its own samples.
[[gnu::noinline]] int32_t lookAheadFrom(Detector& d, const LookAhead& a, int32_t i,
                                         scanned_half_cycles::Running& running, PendingLobes& pending) {
    constexpr int32_t kRecorded = static_cast<int32_t>(std::max(std::extent_v<decltype(Detector::halfCycleLengths)>,
                                                                 std::extent_v<decltype(Detector::halfCyclePeaks)> - 1));
    if (running.prev == 0.0f) return i + 1;  // the scan starts from a sample with a sign
    crossing_scan::Crossings found;
    const int32_t stop = crossing_scan::scan(a.channel, i + 1, a.end, running.prev, a.inputLimit, a.signedGain, a.gate,
                                             found, [&d, &a](int32_t j, float s) {
                                                 if (j < a.heldBefore && !(std::fabs(s) > a.heldGate)) return false;
                                                 return d.onsetQualifiesAt(s, a.since + j);
                                             });
    int32_t from = i + 1;
    if (found.count > kRecorded) {
        // Sample c as the crossing that opens the 20th-last half-cycle leaves
        // it: the slope from the sample before, no valleys, the peak of c
        // itself (not zero).
        const int32_t c = found.at(found.count - 1 - kRecorded);
        const float s = a.channel[c] * a.signedGain;  // not a zero: the scan ran past it
        const float before = c - 1 > i ? a.channel[c - 1] * a.signedGain : running.prev;
        running = scanned_half_cycles::Running{s, s - before, std::fabs(s), c, true, c};
        std::memset(d.valleyPos, 0, sizeof d.valleyPos);
        std::memset(d.valleyLevel, 0, sizeof d.valleyLevel);
        pending.count = 0;  // all shifted out by the records to come
        from = c + 1;
    }
    if (found.count > 0) {  // as each of its crossings would: none ends a silent half-cycle
        d.silentCrossings = 0;
        d.growthPending = true;
    }
    scanned_half_cycles::record(d, a.channel, from, stop, a.signedGain, running, pending);
    return stop;
}

}  // namespace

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
    bool holding = vuHoldSamples < vuHoldEnd;  // turns true where a level lifts the meter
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
    noiseFloor = noiseFloorFor(gain);
    const float clipFrom = clipLevelFor(gain);
    const bool calibrating = calInput;
    // Each test that would hand the sample to the full steps, as one comparison.
    const float calibrationLimit = calibrating ? static_cast<float>(calPeak) : INFINITY;
    float meterLimit = meter ? vuLevel : INFINITY;
    const float clipping = clipShown ? INFINITY : clipFrom;
    // The limits on the raw sample that no meter level moves: the steps take
    // a sample up to them as it is (usableInput changes nothing below them)
    // and leave the gain as it is.
    const float rawLimit = std::min(calibrationLimit, kLargestInput);
    // level > meterLimit or level >= clipping, as one comparison: a level at
    // or above a float is one above the float below it (infinity's is the
    // largest finite float).
    const float tripLevel = std::min(meterLimit, float_below::next(clipping));
    // The trip level as a limit on the raw sample, found once per gain and
    // level; with the raw limits one test of the raw sample: a sample that
    // is not a number fails it too.
    if (std::bit_cast<uint32_t>(gain) != tripGainBits || std::bit_cast<uint32_t>(tripLevel) != tripLevelBits) {
        tripGainBits = std::bit_cast<uint32_t>(gain);
        tripLevelBits = std::bit_cast<uint32_t>(tripLevel);
        tripInput = quiet_input_limit::largestBelowTrip(gain, tripLevel);
    }
    float inputLimit = std::min(rawLimit, tripInput);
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
    const int32_t latestSinceNote = samplesSinceNote + static_cast<int32_t>(budget);
    // Worked out when first needed (NaN until then): by an onset test past
    // the hold-off, or by the look-ahead's first scan. Most runs end before
    // either (a new high of the held meter before their first crossing).
    float envelopeFloor = NAN;
    const bool silenceLane = !calibrating || samplesSinceStroke >= limits.afterStrokeWindowEnd();
    bool onsetArmed = armed;
    // The onset test's pre-checks as one level each, before and after the
    // hold-off: a level above it passes them (and then the sample's own
    // direction decides). Armed, above the trigger, and during the hold-off
    // far above the last note; after it far above the last note or above the
    // model's floor, which until it is known is the trigger alone (and the
    // floor is tested there).
    const float openHeld = aboveBoth(trigger, retrigger);
    auto freeLevel = [&] {
        return envelopeFloor != envelopeFloor ? trigger : aboveBoth(trigger, aboveEither(retrigger, envelopeFloor));
    };
    float openFree = freeLevel();
    float gateHeld = 0.0f, gateFree = 0.0f;
    auto setGates = [&] {
        gateHeld = onsetArmed ? openHeld : INFINITY;
        gateFree = onsetArmed ? openFree : INFINITY;
    };
    setGates();

    // The hot state. Counters are kept as the sample index they were last
    // written back at; the half-cycle's length as the index it started after.
    float prev = prevSample;
    float prevSl = prevSlope;
    float peak = halfCyclePeaks[0];
    int64_t halfCycleOrigin = int64_t{i} - 1 - halfCycleSamples;
    int32_t synced = i;  // counters hold the samples before this index
    const int32_t first = i;
    int32_t zeroedTo = i;  // outputs written before this index
    // The newest peak's sample, if one came since the counters were written.
    bool newPeak = false;
    int32_t peakIndex = 0;
    PendingLobes& pending = pendingLobes;
    // The first sample whose onset test is past the hold-off, for the
    // counters as written back at `synced`.
    const int64_t holdOffEnd = limits.holdOffEnd;
    auto holdOffStart = [&] { return holdOffEnd - samplesSinceNote - 1 + synced; };
    int64_t holdOffFrom = holdOffStart();

    // What the learning steps read: the counters, the histories, the running
    // half-cycle and its peak, up to and with sample `through`.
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
        pending.moveIntoByCopies(halfCycleLengths, halfCyclePeaks);
        halfCyclePeaks[0] = peak;
        // holdOffFrom stays: samplesSinceNote and synced moved on together.
    };
    // The decay learning's own tests that change nothing, on the histories
    // and counters as writeCounters would leave them (nothing is pending
    // while calibrating, and only the running half-cycle's peak is written):
    // where the scan-length step cannot act and the peak cannot move the
    // decay (engine/decay_learning.h), the step only settles the peak time,
    // which is settled where it is read anyway. Only for a crossing where the
    // noise learning does not run first (that one may move the threshold; the
    // run's own floorLevel holds until a setting changes, which ends the run).
    // Where they pass, the step is told so and does not make them again.
    bool decayTestsPassed = false;
    float decayPeakTime = 0.0f;
    auto decayStroke = [&] { return decay_learning::Stroke{last, floorLevel, noiseFloor, decayCoeff}; };
    auto decayStepMayAct = [&](int32_t sinceStroke) {
        const float p1 = halfCyclePeaks[1];
        decayTestsPassed = false;
        if (last == 0.0f) return false;
        if (limits.within10Ms(sinceStroke) && toDouble(p1) > toDouble(last) * kLouderAfterStroke) return true;
        decayPeakTime = newPeak            ? peakTimeAt(samplesSinceStroke + (peakIndex + 1 - synced))
                        : peakTimePending ? peakTimeAt(peakTimeCount)
                                          : peakTime;
        decayTestsPassed = decay_learning::mayMoveDecay(p1, decayPeakTime, decayStroke());
        return decayTestsPassed;
    };
    // With Debug off, a peak that passed them and only moves the counts of
    // peaks far from the model moves them here: the step would report nothing
    // and adopt nothing, and its other reads are the run's own.
    auto decayStepOnlyCounts = [&] {
        const decay_learning::Judgement j = decay_learning::judge(halfCyclePeaks[1], decayPeakTime, decayStroke());
        if (!j.moves()) return true;
        const decay_learning::Counts counts = decay_learning::nextCounts(j, decayFastCount, decaySlowCount);
        if (counts.adopt) return false;
        decayFastCount = counts.fast;
        decaySlowCount = counts.slow;
        return true;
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

    // A sample whose level only lifts the meter (the raw limits hold and the
    // clip lamp stays as it is) takes its input steps here, as the full steps
    // take them, once what came before is written back: the meter's new level
    // for the editor after the falls before it, the clip lamp's count, and the
    // hand-over. Where the receiver asked for nothing the sample goes on as
    // the run's own under the new meter level; else the full steps take the
    // rest of it and the run ends after it. Without a receiver the events
    // would pile up in a run: the full steps take such a sample.
    const bool meterRises = meter && receiver;
    enum class MeterStep { NotTaken, RunGoesOn, HandedOn };
    auto takeMeterRise = [&](float x) {
        if (!meterRises || !(std::fabs(x) <= rawLimit)) return MeterStep::NotTaken;
        const float s = x * signedGain;
        const float level = std::fabs(s);
        if (!(level > meterLimit) || (!clipShown && level >= clipFrom)) return MeterStep::NotTaken;
        writeBack(i - 1);
        // A glue that watches the gate hears of the run's samples first.
        if (gateWatch) watchGate(first);
        vuLevel = level;
        vuHoldSamples = 1;  // held from 0, and this sample counted
        if (clipShown) ++clipHoldSamples;
        out.toEditor(kGuiVU, level);
        handOver();
        // The hold restarts, held events may have come due sooner; the run
        // never goes past its planned end (the onset floor holds up to it).
        const int64_t heldDue = int64_t{i} + heldEventsDueFrame - blockPos - 1;
        if (settingsEpoch != epoch || resetPending || saveDefaultPending || !receiver || out.holdsUrgent() ||
            eventCount != 0 || editorAttached != meter || heldDue <= i) {
            processSampleAfterInput(s, level);
            if (out0) out0[i] = 0.0f;
            if (out1) out1[i] = 0.0f;
            flushQueue();
            handOver();
            return MeterStep::HandedOn;
        }
        // From here the run counts this sample as it counts its own.
        vuHoldSamples = 0;
        if (clipShown) --clipHoldSamples;
        holding = true;
        end = static_cast<int32_t>(std::min({int64_t{end}, int64_t{i} + vuHoldEnd, heldDue}));
        // The trip test under the new level, kept for the gain as the start
        // keeps it (the run's gain is the one whose bits are kept).
        meterLimit = level;
        const float raisedTrip = std::min(meterLimit, float_below::next(clipping));
        tripLevelBits = std::bit_cast<uint32_t>(raisedTrip);
        tripInput = quiet_input_limit::largestBelowTrip(gain, raisedTrip);
        inputLimit = std::min(rawLimit, tripInput);
        return MeterStep::RunGoesOn;
    };

    // Without the learning steps (Auto Input off) a stretch of noise floor
    // between two crossings leaves nothing but its last 20 half-cycles: the
    // run looks ahead from the sample after a crossing (engine/crossing_scan.h)
    // and records the half-cycles of the samples it passed from where those
    // begin, without taking the samples up again (engine/scanned_half_cycles.h).
    const bool lookAhead = !calibrating && channel;
    for (; i < end; ++i) {
        const float x = channel ? channel[i] : 0.0f;
        if (!(std::fabs(x) <= inputLimit)) [[unlikely]] {
            const MeterStep step = takeMeterRise(x);
            if (step == MeterStep::NotTaken) break;
            if (step == MeterStep::HandedOn) return i + 1;
        }
        const float s = x * signedGain;
        const float level = std::fabs(s);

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
            const int32_t length = static_cast<int32_t>(i - halfCycleOrigin);
            bool settled = false;
            if (length == 1 && peak == 0.0f && valleyPos[0] == 0) {
                // A silent half-cycle: whether the histories are settled is
                // read from them, so they take what is pending first.
                pending.moveInto(halfCycleLengths, halfCyclePeaks);
                settled = recordLobe<false>(length, peak);
            } else if (calibrating) {
                // The learning steps read the histories at almost every
                // crossing: recorded at once.
                recordLobe<false>(length, peak);
            } else {
                // What recordLobe does for a half-cycle that is not silent,
                // with the histories' shift left to the batch.
                silentCrossings = 0;
                pending.append(takeLobe<false>(length, peak), peak);
                if (pending.full()) pending.moveInto(halfCycleLengths, halfCyclePeaks);
            }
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
            bool decays = calibrating && limits.afterStrokeWindow(samplesSinceStroke + since) &&
                          (learns || decayStepMayAct(samplesSinceStroke + since));
            if (decays && !learns && decayTestsPassed && !debug && decayStepOnlyCounts()) decays = false;
            if (learns || decays) {
                writeCounters(i);
                const int before = out.size();
                if (learns) learnNoiseThreshold();
                if (decays) learnScanLengthAndDecay(!learns && decayTestsPassed);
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
                    setGates();
                    continue;
                }
            }
            if (lookAhead && envelopeFloor != envelopeFloor) {  // for the look-ahead's gate below
                envelopeFloor = onsetFloorUntil(latestSinceNote);
                openFree = freeLevel();
            }
            setGates();
            if (settled && level == 0.0f && silenceLane && !(0.0f > trigger) && inputLimit >= 0.0f) {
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
                        setGates();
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
        // The onset test only where it can pass: past the pre-checks' level,
        // moving away from zero. The test itself changes nothing.
        if (level > (i < holdOffFrom ? gateHeld : gateFree) && s * sl > 0.0f) {
            bool mayPass = true;
            if (envelopeFloor != envelopeFloor && i >= holdOffFrom) {
                envelopeFloor = onsetFloorUntil(latestSinceNote);
                openFree = freeLevel();
                setGates();
                mayPass = level > gateFree;
            }
            if (mayPass && onsetQualifiesAt(s, samplesSinceNote + (i + 1 - synced))) {
                writeBack(i);
                slope = sl;
                detectOnset(s, level);
                if (strokeActive) scanStroke(s, level, crossing);
                return finishSample(s, sl);
            }
        }
        prev = s;
        prevSl = sl;
        if (crossing && lookAhead) {
            // One gate for the whole scan: the hold-off's where the scan ends
            // inside it, the free one where it starts past it, else the lower,
            // and the samples of the hold-off then held to its own.
            LookAhead ahead;
            ahead.channel = channel;
            ahead.end = end;
            ahead.inputLimit = inputLimit;
            ahead.signedGain = signedGain;
            ahead.gate = end <= holdOffFrom ? gateHeld : i + 1 >= holdOffFrom ? gateFree : aboveEither(gateHeld, gateFree);
            ahead.heldGate = gateHeld;
            ahead.heldBefore = holdOffFrom;
            ahead.since = samplesSinceNote + 1 - synced;  // for the samples after this one
            scanned_half_cycles::Running running{prev, prevSl, peak, peakIndex, newPeak, halfCycleOrigin};
            const int32_t stop = lookAheadFrom(*this, ahead, i, running, pending);
            prev = running.prev;
            prevSl = running.prevSlope;
            peak = running.peak;
            peakIndex = running.peakIndex;
            newPeak = running.newPeak;
            halfCycleOrigin = running.origin;
            i = stop - 1;  // the loop goes on at the sample the scan stopped at
        }
    }
    writeBack(i - 1);
    return i;
}
