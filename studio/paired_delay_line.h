// Tamborix Studio's delay line: the ordered store of held events
// (decision/pending_events.h) that never lets a note-on out without its
// note-off. When the store is nearly full, an event that cannot be kept is
// dropped, never one that ends a note already kept: every note-on taken keeps
// room for its note-off, which may come much later (the detector's note-offs
// reach the effect 50 ms after their note-ons, MIDI thru whenever the player
// lets go), and a note-off whose note-on was dropped is dropped with it.
// Fixed arrays inside the effect: nothing allocates, nothing locks.
#pragma once

#include <cstdint>

#include "decision/pending_events.h"

class PairedDelayLine {
public:
    static constexpr int kCapacity = PendingEvents::kCapacity;
    // Note-ons still waiting for their note-offs keep at most this much room:
    // a host that never ends its notes must not starve everything else.
    static constexpr int kMostOwed = kCapacity / 2;

    // A note-on and its note-off, both known now: both or neither.
    bool holdPair(const VstMidiEvent& on, int64_t onTime, const VstMidiEvent& off, int64_t offTime);
    // One event of a stream whose note-offs come later: a note-on only with
    // room for its note-off besides, a note-off always where its note-on was
    // kept, and not where its note-on was dropped.
    bool hold(const VstMidiEvent& e, int64_t time);

    void startBlock(int64_t blockStart, int32_t frames) { line.startBlock(blockStart, frames); }
    int takeDue(int64_t reach, int64_t blockStart, VstMidiEvent* out) { return line.takeDue(reach, blockStart, out); }
    int size() const { return line.size(); }
    // Note-offs still to come for note-ons already kept: the room kept for them.
    int owed() const { return owedTotal; }

private:
    bool roomFor(int n) const { return line.size() + owedTotal + n <= kCapacity; }

    PendingEvents line;
    // Per channel and note: note-ons kept whose note-off has not come yet, and
    // note-ons dropped whose note-off is to be dropped too.
    uint16_t owedOffs[16][128] = {};
    uint16_t droppedOns[16][128] = {};
    int owedTotal = 0;
};
