// Auto Input learning: noise threshold and arming, scan length, hit decay.
#include "core/again.h"

void AGain::learnNoiseThreshold() {}
void AGain::learnScanLengthAndDecay() {}
