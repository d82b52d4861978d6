#include "decision/pending_events.h"

#include <cstring>

bool PendingEvents::hold(const VstMidiEvent& event, int64_t time) {
    if (size() >= kCapacity) return false;
    if (last == kCapacity) {  // room at the front only: move the live ones down
        std::memmove(held, held + first, sizeof(Held) * static_cast<size_t>(size()));
        last -= first;
        first = 0;
    }
    // Almost every event is due after all the others (a note-off 50 ms on), so
    // the search from the back usually stops at once.
    int at = last;
    while (at > first && held[at - 1].due > time) {
        held[at] = held[at - 1];
        --at;
    }
    held[at] = {event, time, time, kNever, nextOrder++};
    ++last;
    return true;
}

void PendingEvents::startBlock(int64_t blockStart, int32_t frames) {
    // Nothing released to a block at or before this one: nothing moves (with
    // Debug on the store holds the note-offs of many diagnostics, and hardly
    // any block releases one).
    if (earliestRelease > blockStart) return;
    const int64_t blockEnd = blockStart + frames;
    int movedCount = 0;
    int kept = last;
    int64_t release = kNever;
    // From the back: what stays keeps its order at the end of the range, what
    // is released to this block's start goes in front of it.
    for (int i = last - 1; i >= first; --i) {
        Held& h = held[i];
        if (h.releaseFrom < release) release = h.releaseFrom;
        if (h.releaseFrom <= blockStart && h.due >= blockEnd) {
            h.due = blockStart;
            moved[movedCount++] = h;
        } else if (--kept != i) {
            // Until the first one released, what stays is where it was.
            held[kept] = h;
        }
    }
    earliestRelease = release;
    if (movedCount == 0) return;
    for (int k = 0; k < movedCount; ++k) held[kept - 1 - k] = moved[k];
    first = kept - movedCount;
}

int PendingEvents::takeDue(int64_t reach, int64_t blockStart, VstMidiEvent* out) {
    const int begin = first;
    int end = begin;
    while (end < last && held[end].due <= reach) ++end;
    first = end;
    const int taken = end - begin;
    // One time, the order they were held in (those released to the block's
    // start come from all over the store). A handful, nearly in order.
    for (int i = begin + 1; i < end; ++i) {
        const Held h = held[i];
        int j = i;
        for (; j > begin && (held[j - 1].due > h.due || (held[j - 1].due == h.due && held[j - 1].order > h.order)); --j)
            held[j] = held[j - 1];
        held[j] = h;
    }
    for (int i = 0; i < taken; ++i) {
        const Held& h = held[begin + i];
        out[i] = h.event;
        out[i].deltaFrames = static_cast<VstInt32>(h.due > blockStart ? h.due - blockStart : 0);
    }
    if (first == last) {
        first = last = 0;
        earliestRelease = kNever;
    }
    return taken;
}

void PendingEvents::releaseAllFrom(int64_t blockTime) {
    for (int i = first; i < last; ++i)
        if (held[i].releaseFrom > blockTime) held[i].releaseFrom = blockTime;
    if (first < last && blockTime < earliestRelease) earliestRelease = blockTime;
}
