// Events that are not yet due: the note-off queued 50 ms ahead of its time, and
// MIDI thru that lies later in the block than the sample being processed. A host
// reads each block's events as one stream in time order (JACK refuses an event
// written before the last one), so every event waits here until the call that
// carries the note-ons of its own time and goes out in that call.
// The store is a fixed array inside the effect, kept in the order the events
// are due, so that a sample with nothing due costs one comparison and one with
// something due takes only what it hands over. Holding and releasing allocate
// nothing and take no lock.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/vst2/aeffect.h"

class PendingEvents {
public:
    // Room for every note-off of a busy 50 ms: a pair per two samples at 44.1 kHz.
    static constexpr int kCapacity = 1024;

    // Keeps `event` for the absolute sample time `time`. False when the store is full.
    bool hold(const VstMidiEvent& event, int64_t time);

    // A new block starts at blockStart: events released for it whose own time
    // lies past the block become due at its first sample.
    void startBlock(int64_t blockStart, int32_t frames);

    // True when an event is due at or before the absolute time `reach`.
    bool anyDueBy(int64_t reach) const { return first < last && held[first].due <= reach; }

    // Moves into `out` (room for kCapacity events) every event due by the
    // absolute time `reach` (the latest one the current call carries) in the
    // block that starts at blockStart, with deltaFrames counted from blockStart:
    // an event's own time when that lies in the block, else the block's start,
    // where it was released to. Events of one time keep the order they were
    // held in. Returns the number of events moved.
    int takeDue(int64_t reach, int64_t blockStart, VstMidiEvent* out);

    // Every event held now goes out in the first block that starts at or after
    // `blockTime`: at its own time if that lies in the block, else at the
    // block's start. A reset or a suspend must not leave notes hanging. Events
    // held later keep their own time.
    void releaseAllFrom(int64_t blockTime);

    int size() const { return last - first; }
    // The absolute time the first held event falls due at (the largest time when none is held).
    int64_t earliestDue() const { return first < last ? held[first].due : kNever; }

private:
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
    struct Held {
        VstMidiEvent event;
        int64_t time;         // when the host is to play it
        int64_t due;          // the time whose call hands it over
        int64_t releaseFrom;  // the block start from which it goes out early
        uint64_t order;       // when it was held: keeps events of one time in order
    };

    // held[first, last) in order of `due`; `moved` is room for startBlock.
    Held held[kCapacity] = {};
    Held moved[kCapacity] = {};
    int first = 0;
    int last = 0;
    uint64_t nextOrder = 0;
    // At or below the earliest releaseFrom of the events held (kNever: none
    // released); startBlock has nothing to move for a block before it.
    int64_t earliestRelease = kNever;
};
