#include "decision/pending_events.h"

bool PendingEvents::hold(const VstMidiEvent& event, int64_t time) {
    if (count >= kCapacity) return false;
    held[count++] = {event, time, time, kNever};
    if (time < earliestDue) earliestDue = time;
    return true;
}

void PendingEvents::startBlock(int64_t blockStart, int32_t frames) {
    const int64_t blockEnd = blockStart + frames;
    bool moved = false;
    for (int i = 0; i < count; ++i) {
        Held& h = held[i];
        if (h.releaseFrom <= blockStart && h.due >= blockEnd) {
            h.due = blockStart;
            moved = true;
        }
    }
    if (moved && blockStart < earliestDue) earliestDue = blockStart;
}

int PendingEvents::takeDue(int64_t reach, int64_t blockStart, VstMidiEvent* out) {
    int taken = 0;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const Held& h = held[i];
        if (h.due <= reach) {
            VstMidiEvent e = h.event;
            const int64_t at = (h.time >= blockStart && h.time <= reach) ? h.time : h.due;
            e.deltaFrames = static_cast<VstInt32>(at > blockStart ? at - blockStart : 0);
            out[taken++] = e;
        } else {
            held[kept++] = h;
        }
    }
    count = kept;
    findEarliestDue();
    return taken;
}

void PendingEvents::releaseAllFrom(int64_t blockTime) {
    for (int i = 0; i < count; ++i)
        if (held[i].releaseFrom > blockTime) held[i].releaseFrom = blockTime;
}

void PendingEvents::findEarliestDue() {
    earliestDue = kNever;
    for (int i = 0; i < count; ++i)
        if (held[i].due < earliestDue) earliestDue = held[i].due;
}
