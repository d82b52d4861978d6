// Hit qualification: a new stroke or the decaying tail of the last one.
#include "core/again.h"

bool AGain::onsetQualifies(float) { return false; }
