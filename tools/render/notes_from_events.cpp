/*
 * Walks the captured events once in list order, opening a note at each note-on and closing the
 * oldest open one of the same channel and number at a note-off. Notes still open at the end are
 * closed afterwards, and the list is then sorted by start.
 */
#include "tools/render/notes_from_events.h"

#include <algorithm>
#include <deque>
#include <map>

namespace render {

namespace {

constexpr uint8_t kThruMark = 99;

StrokeClass classify(int note, int hitNote, int sideStickNote) {
    if (note == hitNote) return StrokeClass::Hit;
    if (note == sideStickNote) return StrokeClass::SideStick;
    return StrokeClass::Other;
}

}  // namespace

NoteList notesFromEvents(const host::Capture& capture, int hitNote, int sideStickNote) {
    NoteList notes;
    // Open note-ons per (channel, note), oldest first: the plug-in sends each
    // note-off in the same list as its note-on, so list order pairs them.
    std::map<int, std::deque<size_t>> open;
    int64_t lastTime = 0;
    for (const host::CapturedEvent& e : capture.events) {
        // Taken before the filter, so skipped events count towards the end time too.
        lastTime = std::max(lastTime, e.sample);
        if (e.type != 1 || e.reserved1 == kThruMark) continue;
        const int kind = e.status & 0xF0;
        const int channel = e.status & 0x0F;
        // One number per channel and note: channel 9, note 38 gives 1190.
        const int key = channel * 128 + (e.data1 & 0x7F);
        if (kind == 0x90 && e.data2 > 0) {
            Note n;
            n.pluginOn = n.on = e.sample;
            n.pluginOff = n.off = e.sample;
            n.channel = static_cast<uint8_t>(channel);
            n.note = e.data1 & 0x7F;
            n.velocity = e.data2 & 0x7F;
            n.kind = classify(n.note, hitNote, sideStickNote);
            open[key].push_back(notes.size());
            notes.push_back(n);
        } else if (kind == 0x80 || kind == 0x90) {
            auto it = open.find(key);
            // A note-off with no open note is dropped.
            if (it == open.end() || it->second.empty()) continue;
            Note& n = notes[it->second.front()];
            it->second.pop_front();
            n.pluginOff = n.off = std::max(e.sample, n.pluginOn);
        }
    }
    for (auto& [key, pending] : open)
        for (size_t i : pending) notes[i].pluginOff = notes[i].off = std::max(lastTime, notes[i].pluginOn);
    // Sorting waits until here because the queues hold indices into notes.
    std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.pluginOn < b.pluginOn; });
    return notes;
}

}  // namespace render
