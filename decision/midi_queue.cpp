// The MIDI output queue, MIDI thru and the crosstalk gate.
#include "core/again.h"

void AGain::queueNote(int32_t, int32_t) {}
void AGain::queueDiagnostic(int32_t, int32_t, int32_t) {}
void AGain::sendQueuedEvents() { eventCount = 0; }
void AGain::updateCrosstalk() {}
VstInt32 AGain::processEvents(VstEvents*) { return 1; }
