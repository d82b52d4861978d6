// The detector's frame: start values, the parameters' engine side, and the fixed
// order of the steps within one sample.
#include "engine/detector.h"

#include <algorithm>
#include <cmath>

#include "engine/engine_constants.h"
#include "params/mappings.h"
#include "params/numeric.h"

std::atomic<int32_t> sharedNoteLevel{0};

void Detector::reset() {
    ++settingsEpoch;
    // The growth stays what it was before the reset: worked out from the
    // history it was due from, before that is cleared.
    settleGrowth();
    peakTimePending = false;
    prevSample = 0.0f;
    slope = 0.0f;
    prevSlope = 0.0f;
    for (auto& v : halfCyclePeaks) v = 0.0f;
    for (auto& v : halfCycleLengths) v = 0;
    for (auto& v : valleyPos) v = 0;
    for (auto& v : valleyLevel) v = 0.0f;
    saveDefaultPending = false;
    resetPending = false;
    // The settings a reset restores take the table's defaults (the notes, the
    // noise-reject ratio and Debug stay as they are).
    auto defaultOf = [](ParameterIndex index) { return kParameters[index].defaultValue; };
    calInput = switchOn(defaultOf(kCalInput));
    inputGain = gainFromValue(defaultOf(kGain1));
    ssGain = sideStickGainFromValue(defaultOf(kSsScaler));
    calPeak = 0.0f;
    ssCalPeak = 0.0f;
    thresh = defaultOf(kThresh);
    swapInputs = switchOn(defaultOf(kSwap));
    flipPhase = switchOn(defaultOf(kFlipPhase1));
    hitOn = switchOn(defaultOf(kHitOn));
    hitMin = velocityFromValue(defaultOf(kHitMin));
    hitMax = velocityFromValue(defaultOf(kHitMax));
    hitCurve = defaultOf(kHitCurve);
    ssOn = switchOn(defaultOf(kSsOn));
    ssMin = velocityFromValue(defaultOf(kSsMin));
    ssMax = velocityFromValue(defaultOf(kSsMax));
    ssCurve = defaultOf(kSsCurve);
    shortSS = thousandFromValue(defaultOf(kShortSS));
    longSS = thousandFromValue(defaultOf(kLongSS));
    decayCoeff = -defaultOf(kHitDecay);
    cyclesToScan = cyclesFromValue(defaultOf(kCyclesToScan));
    vuLevel = 0.0f;
    vuHoldSamples = 0;
    clipShown = false;
    clipHoldSamples = 0;
    blockPos = 0;
    samplesSinceNote = 0;
    samplesSinceStroke = 0;
    strokeActive = false;
    strokeJustStarted = false;
    strokeStartPos = 0;
    strokeHalfCycles = 0;
    slowHalfCycles = 0;
    strokePeak = 0.0f;
    firstLobePeak = 0.0f;
    strokeDirection = 0.0f;
    refLobe = 0;
    resplitDone = false;
    peakTime = 0.0f;
    lastNoteLevel = 0.0f;
    decaySlowCount = 0;
    decayFastCount = 0;
    armed = false;
    thruNoteActive = false;
    thruHoldSamples = 0;
}

void Detector::beginBlock() {
    blockPos = 0;
    // Counter guards: hours of quiet must not overflow the post-stroke clocks.
    if (samplesSinceNote > 100000000) samplesSinceNote = 400;
    if (samplesSinceStroke > 100000000) samplesSinceStroke = 400;
}

int32_t Detector::process(const float* in0, const float* in1, float* out0, float* out1, int32_t n) {
    const bool bounded = receiver == nullptr;  // a receiver set meanwhile counts from the next block
    int32_t i = 0;
    while (i < n) {
        // Without a receiver the events wait in the buffer: stop while it has
        // room. A receiver empties it whenever a sample decided something, so
        // it then holds at most one run of the meter's fall between samples.
        if (bounded && !out.roomForAnotherSample()) break;
        // Only the selected channel is read.
        const float* channel = swapInputs ? in1 : in0;
        // A stroke's samples never run quiet: they have a run of their own.
        const int32_t next = !quietRuns     ? i
                             : strokeActive ? (strokeRuns ? runStroke(channel, out0, out1, i, n) : i)
                                            : runQuiet(channel, out0, out1, i, n);
        if (next != i) {
            if (gateWatch) watchGate(i);  // the run's samples all read the gate as it ended
            i = next;
            continue;
        }
        // A sample that is not a finite number reads as 0.0 before anything
        // uses it, and an absurdly large one is limited: one infinity inside a
        // stroke would otherwise become the last note level and stop detection
        // for good.
        processSample(channel ? usableInput(channel[i]) : 0.0f);
        if (gateWatch) watchGate(i);
        // The outputs stay silent; each sample is written after its input was
        // read (a host may hand the same buffer for both) and before what it
        // decided is handed over.
        if (out0) out0[i] = 0.0f;
        if (out1) out1[i] = 0.0f;
        flushQueue();
        handOver();
        ++i;
    }
    // What the quiet run left to be worked out when read, settled for whoever
    // looks between blocks.
    settlePeakTime();
    settleGrowth();
    out.settle();
    if (i < n) return i;
    if (receiver && out.size() != 0) receiver(receiverContext);
    return n;
}

void Detector::handOver() {
    if (out.holdsUrgent() && receiver) receiver(receiverContext);
}

// processSampleAfterInput's steps, inline in processSample, which the sample
// loop runs at every full step.
[[gnu::always_inline]] inline void Detector::stepsAfterInput(float s, float level) {
    serveResetRequest();
    if (runStartupDefaultsCheck()) handOver();
    serveSaveRequest();
    // Only a zero crossing restarts the half-cycle count, so hours of DC would
    // run it past the top of its range: it stops there instead.
    if (halfCycleSamples == INT32_MAX) halfCycleSamples = INT32_MAX - 1;
    advanceCounters();  // ends with updateCrosstalk

    trackSlopeAndValleys(s, level);
    const bool zeroCrossing = isZeroCrossing(s);
    if (zeroCrossing) handleZeroCrossing();
    updateHalfCyclePeak(level);
    if (!strokeActive) detectOnset(s, level);
    if (strokeActive) scanStroke(s, level, zeroCrossing);

    prevSample = s;
    prevSlope = slope;
}

// The steps of one sample. What they decide reaches the receiver at three
// points: before the Reset request is served (a host may raise one while it
// hears of the gain or the clip lamp), after the startup check (whose program
// the rest of the sample uses), and at the end of the sample (process). The
// meter's steady fall to zero alone waits for the next of these that hands
// something else over, or for the end of the block.
void Detector::processSample(float x) {
    if (calInput) calibrateInputGain(x);
    noiseFloor = noiseFloorFor(inputGain);
    if (flipPhase) x = -x;
    const float s = x * inputGain;
    const float level = std::fabs(s);
    updateVuMeter(level);
    updateClipLamp(level);
    handOver();
    stepsAfterInput(s, level);
}

// What follows the first hand-over of a sample: the runs take a sample's input
// steps as their own and leave this part to the full steps when the receiver
// asked for something there.
void Detector::processSampleAfterInput(float s, float level) { stepsAfterInput(s, level); }
