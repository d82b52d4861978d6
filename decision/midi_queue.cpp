// The MIDI output queue, MIDI thru and the crosstalk bookkeeping.
//
// Every event the plug-in sends goes through the 29-slot queue: trigger notes,
// diagnostic pairs and MIDI thru. The queue is handed to the host at the end of
// every sample that queued something. A host may only receive events that lie
// inside the block it is processing, and reads the calls of one block as one
// stream in time order, so an event whose time lies past the current sample (the
// note-off 50 ms after its note-on, MIDI thru later in the block) is held back
// and handed over at the end of the sample it is due at, with deltaFrames counted
// from that block's start: the host sees it at the same absolute time.
#include <algorithm>

#include "core/again.h"
#include "core/numeric.h"
#include "editor/again_editor.h"

namespace {

constexpr VstInt32 kMidiEventBytes = static_cast<VstInt32>(sizeof(VstMidiEvent));
constexpr unsigned char kNoteOn = 0x90;
constexpr unsigned char kNoteOff = 0x80;
constexpr char kThruMark = 99;

unsigned char byteOf(char c) { return static_cast<unsigned char>(c); }

bool isNoteEvent(const VstMidiEvent& e) {
    const unsigned char status = byteOf(e.midiData[0]);
    return status >= 0x80 && status <= 0x9F;
}

VstMidiEvent noteRecord(unsigned char status, int32_t note, int32_t velocity, int32_t offVelocity,
                        int32_t deltaFrames) {
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = kMidiEventBytes;
    e.deltaFrames = deltaFrames;
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(note & 0xFF);
    e.midiData[2] = static_cast<char>(velocity & 0xFF);
    e.noteOffVelocity = static_cast<char>(offVelocity & 0xFF);
    return e;
}

// Stable by deltaFrames: hosts read an event list front to back in time order.
void sortByTime(VstEvent** list, int n) {
    for (int i = 1; i < n; ++i) {
        VstEvent* e = list[i];
        int j = i;
        for (; j > 0 && list[j - 1]->deltaFrames > e->deltaFrames; --j) list[j] = list[j - 1];
        list[j] = e;
    }
}

}  // namespace

// A note-on at the current position and its note-off 50 ms later. A pair is only
// taken whole: with 28 or more events queued it is dropped.
static bool queuePair(AGain& fx, int32_t note, int32_t velocity, int32_t offVelocity) {
    if (fx.eventCount >= kMaxQueuedEvents - 1) return false;
    const int32_t on = fx.blockPos;
    const int32_t off = truncSaturated(fx.samplesPerMs * 50.0 + static_cast<double>(fx.blockPos));
    fx.midiEvents[fx.eventCount++] = noteRecord(kNoteOn, note, velocity, offVelocity, on);
    fx.midiEvents[fx.eventCount++] = noteRecord(kNoteOff, note, velocity, offVelocity, off);
    return true;
}

void AGain::queueNote(int32_t note, int32_t velocity) {
    if (!queuePair(*this, note, velocity, 0)) return;
    if (!guiEditor) return;
    const float shown = static_cast<float>(velocity) / 127.0f;
    if (note == ssNote) guiEditor->setParameter(kGuiSS, shown);
    if (note == hitNote) guiEditor->setParameter(kGuiHit, shown);
}

// The value arrives as a velocity of 2..127, so the note-on can never read as a
// note-off; the extra byte rides in the note-off velocity of both records.
void AGain::queueDiagnostic(int32_t code, int32_t value, int32_t extra) {
    int32_t velocity = static_cast<int8_t>(static_cast<uint8_t>(value & 0xFF));
    if (velocity < 2) velocity = 2;
    queuePair(*this, code, velocity, extra & 0xFF);
}

// MIDI thru. Note events are filtered by the crosstalk level: while no MIDI note
// passed in the last 80 ms, a note much weaker than the last recorded note of any
// instance is taken for crosstalk and dropped. Other MIDI passes; sysex never.
VstInt32 AGain::processEvents(VstEvents* events) {
    if (!events || events->numEvents <= 0) return 1;
    int32_t level = loadSharedNoteLevel();
    // The list is declared with two entries and really holds numEvents of them.
    VstEvent* const* entries = events->events;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* in = entries[i];
        if (!in || in->type != kVstMidiType) continue;
        if (eventCount >= kMaxQueuedEvents) continue;
        const VstMidiEvent& midi = *reinterpret_cast<const VstMidiEvent*>(in);
        const bool note = isNoteEvent(midi);
        const float velocity = static_cast<float>(byteOf(midi.midiData[2]));
        if (!thruNoteActive && level != 0 && note && static_cast<float>(level) * crosstalkRatio > velocity) continue;
        if (note) {
            level = byteOf(midi.midiData[2]);
            thruNoteActive = true;
            thruHoldSamples = 0;
        }
        VstMidiEvent& slot = midiEvents[eventCount++];
        slot = midi;
        slot.reserved1 = kThruMark;
    }
    storeSharedNoteLevel(level);
    return 1;
}

void AGain::startEventBlock(VstInt32 sampleFrames) {
    if (blockFrames > 0) blockStartTime += blockFrames;
    blockFrames = sampleFrames;
    if (releaseHeldEvents) {
        releaseHeldEvents = false;
        heldEvents.releaseAllFrom(blockStartTime);
    }
    heldEvents.startBlock(blockStartTime, blockFrames);
}

// A reset served inside this block: what is held now goes out at the next one.
void AGain::releaseHeldEventsAfterReset() { heldEvents.releaseAllFrom(blockStartTime + blockFrames); }

// Called at the end of every sample. A host reads the calls of one block as one
// stream, so no call may carry an event earlier than one already handed over.
// This sample's note-ons lie one past it; every event of that same time goes
// out with them, held ones first (a note-off before a new note-on of the same
// time), and later ones wait for their own call.
void AGain::sendQueuedEvents() {
    // blockPos already counts the sample being finished.
    const int32_t reachFrame = std::min(blockPos, blockFrames - 1);
    const int64_t reach = blockStartTime + reachFrame;
    int due = 0;
    if (blockFrames > 0 && heldEvents.anyDueBy(reach)) due = heldEvents.takeDue(reach, blockStartTime, dueEvents);
    if (eventCount == 0 && due == 0) return;
    if (!vstEvents) {
        eventCount = 0;
        return;
    }

    VstEvent** list = vstEvents->events;
    int listed = 0;
    for (int i = 0; i < due; ++i) list[listed++] = reinterpret_cast<VstEvent*>(&dueEvents[i]);
    for (int i = 0; i < eventCount; ++i) {
        VstMidiEvent& e = midiEvents[i];
        // Driven sample by sample outside a block, events go out as queued.
        if (blockFrames > 0) {
            if (e.deltaFrames < 0) e.deltaFrames = 0;
            if (e.deltaFrames > blockPos || e.deltaFrames >= blockFrames) {
                if (heldEvents.hold(e, blockStartTime + e.deltaFrames)) continue;
                // Store full: early rather than lost, but never before what went out.
                e.deltaFrames = reachFrame;
            }
        }
        list[listed++] = reinterpret_cast<VstEvent*>(&e);
    }
    eventCount = 0;
    if (listed == 0) return;

    sortByTime(list, listed);
    vstEvents->numEvents = listed;
    sendVstEventsToHost(vstEvents);
}

// Once per sample: closes the MIDI-input window and this instance's note window
// 80 ms (whole milliseconds' worth of samples) after they opened, and keeps the
// gate following who produced the recorded note.
void AGain::updateCrosstalk() {
    const int64_t limit = timeLimits.at(samplesPerMs).crosstalk;
    if (thruNoteActive) ++thruHoldSamples;
    if (thruHoldSamples > limit) {
        storeSharedNoteLevel(0);
        thruNoteActive = false;
        thruHoldSamples = 0;
    }
    if (samplesSinceStroke == limit) {
        if (guiEditor) guiEditor->setParameter(kGuiRst, 0.0f);
        storeSharedNoteLevel(0);
        ownNoteSent = false;
        crosstalkGate = false;
    } else if (loadSharedNoteLevel() != 0) {
        crosstalkGate = !ownNoteSent;
    } else if (!ownNoteSent) {
        crosstalkGate = false;
    }
}
