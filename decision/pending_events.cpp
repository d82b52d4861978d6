#include "decision/pending_events.h"

#include <limits>

bool PendingEvents::hold(const VstMidiEvent& event, int64_t time) {
    if (count >= kCapacity) return false;
    held[count++] = {event, time, std::numeric_limits<int64_t>::max()};
    return true;
}

int PendingEvents::takeDue(int64_t blockStart, int32_t frames, VstMidiEvent* out) {
    if (frames <= 0) return 0;
    const int64_t blockEnd = blockStart + frames;
    int taken = 0;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const Held& h = held[i];
        if (h.time < blockEnd || h.releaseFrom <= blockStart) {
            VstMidiEvent e = h.event;
            const bool inside = h.time >= blockStart && h.time < blockEnd;
            e.deltaFrames = inside ? static_cast<VstInt32>(h.time - blockStart) : 0;
            out[taken++] = e;
        } else {
            held[kept++] = h;
        }
    }
    count = kept;
    return taken;
}

void PendingEvents::releaseAllFrom(int64_t blockTime) {
    for (int i = 0; i < count; ++i)
        if (held[i].releaseFrom > blockTime) held[i].releaseFrom = blockTime;
}
