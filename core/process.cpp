// The block frame and the fixed order of the steps within one sample.
#include <cmath>

#include "core/again.h"

void AGain::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    blockPos = 0;
    // Counter guards: hours of quiet must not overflow the post-stroke clocks.
    if (samplesSinceNote > 100000000) samplesSinceNote = 400;
    if (samplesSinceStroke > 100000000) samplesSinceStroke = 400;
    if (sampleFrames <= 0) return;
    startEventBlock(sampleFrames);

    for (VstInt32 i = 0; i < sampleFrames; ++i) {
        // Step 1: only the selected channel is read.
        const float x = swapInputs ? inputs[1][i] : inputs[0][i];
        processSample(x);
        outputs[0][i] = 0.0f;
        outputs[1][i] = 0.0f;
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
