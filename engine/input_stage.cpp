// Input stage: Auto Input gain calibration, meter, clip lamp, requests, counters.
#include "core/again.h"

void AGain::calibrateInputGain(float) {}
void AGain::updateVuMeter(float) {}
void AGain::updateClipLamp(float) {}
void AGain::serveResetRequest() {}
void AGain::runStartupDefaultsCheck() {}
void AGain::serveSaveRequest() {}
void AGain::advanceCounters() {
    ++blockPos;
    ++halfCycleSamples;
    if (!strokeActive) {
        ++samplesSinceNote;
        ++samplesSinceStroke;
    }
    updateCrosstalk();
}
