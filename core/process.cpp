// The block frame and the fixed order of the steps within one sample.
#include <cmath>
#include <cstdint>

#include "core/again.h"
#include "core/numeric.h"

void AGain::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    blockPos = 0;
    // Counter guards: hours of quiet must not overflow the post-stroke clocks.
    if (samplesSinceNote > 100000000) samplesSinceNote = 400;
    if (samplesSinceStroke > 100000000) samplesSinceStroke = 400;
    if (sampleFrames <= 0) return;
    // A host that processes before it ever switched the plug-in on gets the time
    // base of the rate it last set (44.1 kHz if none); the next resume replaces it.
    if (!(samplesPerMs > 0.0)) samplesPerMs = timeBaseFromRate(getSampleRate());

    startEventBlock(sampleFrames);

    // A missing channel buffer reads as silence and a missing output is not written.
    const float* in0 = inputs ? inputs[0] : nullptr;
    const float* in1 = inputs ? inputs[1] : nullptr;
    float* out0 = outputs ? outputs[0] : nullptr;
    float* out1 = outputs ? outputs[1] : nullptr;

    for (VstInt32 i = 0; i < sampleFrames; ++i) {
        // Step 1: only the selected channel is read. A sample that is not a finite
        // number reads as 0.0 before anything uses it, and an absurdly large one is
        // limited: one infinity inside a stroke would otherwise become the last
        // note level and stop detection for good.
        const float* channel = swapInputs ? in1 : in0;
        const float x = channel ? usableInput(channel[i]) : 0.0f;
        processSample(x);
        if (out0) out0[i] = 0.0f;
        if (out1) out1[i] = 0.0f;
        sendQueuedEvents();
    }
}

// Steps 2 to 14 and the end-of-sample bookkeeping for one input sample x.
void AGain::processSample(float x) {
    if (calInput) calibrateInputGain(x);
    noiseFloor = static_cast<float>(0.003 / static_cast<double>(inputGain.load()));
    if (flipPhase) x = -x;
    const float s = x * inputGain;
    const float level = std::fabs(s);
    updateVuMeter(level);
    updateClipLamp(level);
    serveResetRequest();
    runStartupDefaultsCheck();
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
