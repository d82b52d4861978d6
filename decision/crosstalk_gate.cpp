// The crosstalk gate of the note decision. While another instance (or MIDI
// input) produced the last note, this instance's notes must clear it: a hit must
// be louder than a tenth of full scale, a side-stick stroke louder than a tenth of
// the recorded level. A note sent with the gate open records itself as the level
// the other instances are measured against.
#include "engine/detector.h"
#include "params/numeric.h"

void Detector::sendHitThroughGate(float level, int32_t velocity) {
    if (crosstalkGate) {
        if (level > crosstalkRatio) queueNote(hitNote, velocity);
        return;
    }
    queueNote(hitNote, velocity);
    ownNoteSent = level != 0.0f;
    storeSharedNoteLevel(1);
}

// sideStickLevel is the stroke's raw level (its peak before input gain).
void Detector::sendSideStickThroughGate(float sideStickLevel, int32_t velocity) {
    if (crosstalkGate) {
        const float recorded = static_cast<float>(loadSharedNoteLevel()) * crosstalkRatio / 127.0f;
        if (sideStickLevel / ssCalPeak > recorded) queueNote(ssNote, velocity);
        return;
    }
    queueNote(ssNote, velocity);
    ownNoteSent = true;
    storeSharedNoteLevel(truncSaturated(static_cast<double>(sideStickLevel * 127.0f)));
}
