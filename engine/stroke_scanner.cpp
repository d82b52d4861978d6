// Stroke scanning: early and late decisions, cancellations.
#include "core/again.h"

void AGain::scanStroke(float, float, bool) {}
