// Hand-made detector states for the unit tests of single steps, through the
// detector's state record (engine/detector_state.h).
#pragma once

#include "engine/detector_state.h"

// Forgets the records queued in the current sample, as if they had been
// handed over (a test that queued them by hand leaves the queue empty).
inline void dropQueuedEvents(Detector& d) {
    DetectorState::edit(d, [](DetectorState& s) { s.eventCount = 0; });
}
