// Peak tracking and onset detection.
#include "core/again.h"

void AGain::trackSlopeAndValleys(float s, float) { slope = s - prevSample; }
bool AGain::isZeroCrossing(float s) const {
    const float p = prevSample;
    return (p <= 0.0f && s >= 0.0f) || (p >= 0.0f && s <= 0.0f);
}
void AGain::handleZeroCrossing() { halfCycleSamples = 0; }
int32_t AGain::lobeStart(int32_t, float) { return 0; }
int32_t AGain::lobeEnd(int32_t n, float, int32_t) { return n; }
void AGain::updateHalfCyclePeak(float) {}
void AGain::detectOnset(float, float) {}
void AGain::endStroke() { strokeActive = false; }
