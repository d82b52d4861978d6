// Events that lie past the end of the block they were queued in. A host may only
// receive events whose deltaFrames fall inside the block it is processing, so a
// note-off queued 50 ms ahead waits here until the block that contains its time.
// The store is a fixed array inside the effect: holding and releasing allocate
// nothing and take no lock.
#pragma once

#include <cstdint>

#include "platform/vst2/aeffect.h"

class PendingEvents {
public:
    // Room for every note-off of a busy 50 ms: a pair per two samples at 44.1 kHz.
    static constexpr int kCapacity = 1024;

    // Keeps `event` for the absolute sample time `time`. False when the store is full.
    bool hold(const VstMidiEvent& event, int64_t time);

    // Moves into `out` (room for kCapacity events) every event whose time falls
    // before blockStart + frames, and every event released early for a block that
    // starts by now, in the order they were held, with deltaFrames counted from
    // blockStart. An early one whose time lies past the block goes at its start.
    // Returns the number of events moved.
    int takeDue(int64_t blockStart, int32_t frames, VstMidiEvent* out);

    // Every event held now goes out in the first block that starts at or after
    // `blockTime`, whatever its own time: a reset or a suspend must not leave
    // notes hanging. Events held later keep their own time.
    void releaseAllFrom(int64_t blockTime);

    int size() const { return count; }

private:
    struct Held {
        VstMidiEvent event;
        int64_t time;
        int64_t releaseFrom;
    };
    Held held[kCapacity] = {};
    int count = 0;
};
