// Side-stick discrimination, adaptive scaling and the stroke decision.
#include "core/again.h"

bool AGain::checkSideStick(int32_t) { return false; }
void AGain::decideNote(float, int32_t, bool) { endStroke(); }
