// The note queue, MIDI thru and the crosstalk bookkeeping.
//
// Every event the plug-in sends goes through the 29-slot queue: trigger notes,
// diagnostic pairs and MIDI thru. At the end of every sample that queued
// something the queue goes into the detector's event buffer, and from there to
// the host (core/midi_output.cpp).

#include "decision/decision_constants.h"
#include "decision/diagnostic_codes.h"
#include "engine/detector.h"
#include "params/numeric.h"

using namespace decision_constants;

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

// Written in its queue slot, every byte of it.
void writeNoteRecord(VstMidiEvent& e, unsigned char status, int32_t note, int32_t velocity, int32_t offVelocity,
                     int32_t deltaFrames, char mark) {
    e = VstMidiEvent{};
    e.type = kVstMidiType;
    e.byteSize = kMidiEventBytes;
    e.deltaFrames = deltaFrames;
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(note & 0xFF);
    e.midiData[2] = static_cast<char>(velocity & 0xFF);
    e.noteOffVelocity = static_cast<char>(offVelocity & 0xFF);
    e.reserved1 = mark;
}

}  // namespace

// A note-on at the current position and its note-off 50 ms later, both
// carrying `mark` in reserved1. A pair is only taken whole: with 28 or more
// events queued it is dropped.
static bool queuePair(Detector& fx, int32_t note, int32_t velocity, int32_t offVelocity, char mark) {
    if (fx.eventCount >= kMaxQueuedEvents - 1) return false;
    const int32_t on = fx.blockPos;
    const int32_t off = truncSaturated(fx.samplesPerMs * kNoteLengthMs + static_cast<double>(fx.blockPos));
    VstMidiEvent* pair = fx.midiEvents + fx.eventCount;
    writeNoteRecord(pair[0], kNoteOn, note, velocity, offVelocity, on, mark);
    writeNoteRecord(pair[1], kNoteOff, note, velocity, offVelocity, off, mark);
    fx.eventCount += 2;
    return true;
}

void Detector::queueNote(int32_t note, int32_t velocity) {
    if (!queuePair(*this, note, velocity, 0, 0)) return;
    const float shown = static_cast<float>(velocity) / 127.0f;
    if (note == ssNote) events().toEditor(kGuiSS, shown);
    if (note == hitNote) events().toEditor(kGuiHit, shown);
}

// The value arrives as a velocity of 2..127, so the note-on can never read as a
// note-off; the extra byte rides in the note-off velocity of both records.
void Detector::queueDiagnostic(int32_t code, int32_t value, int32_t extra) {
    int32_t velocity = static_cast<int8_t>(static_cast<uint8_t>(value & 0xFF));
    if (velocity < kLowestDiagnosticVelocity) velocity = kLowestDiagnosticVelocity;
    queuePair(*this, code, velocity, extra & 0xFF, diag::kMark);
}

// MIDI thru. Note events are filtered by the crosstalk level: while no MIDI note
// passed in the last 80 ms, a note much weaker than the last recorded note of any
// instance is taken for crosstalk and dropped. Other MIDI passes; sysex never.
void Detector::passThrough(const VstEvent* const* entries, int32_t n) {
    ++settingsEpoch;
    int32_t level = loadSharedNoteLevel();
    for (int32_t i = 0; i < n; ++i) {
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
}

// Once per sample: closes the MIDI-input window and this instance's note window
// 80 ms (whole milliseconds' worth of samples) after they opened, and keeps the
// gate following who produced the recorded note.
void Detector::updateCrosstalk() {
    const int64_t limit = timeLimits.at(samplesPerMs).crosstalk;
    if (thruNoteActive) ++thruHoldSamples;
    if (thruHoldSamples > limit) {
        storeSharedNoteLevel(0);
        thruNoteActive = false;
        thruHoldSamples = 0;
    }
    if (samplesSinceStroke == limit) {
        events().toEditor(kGuiRst, 0.0f);
        storeSharedNoteLevel(0);
        ownNoteSent = false;
        crosstalkGate = false;
    } else if (loadSharedNoteLevel() != 0) {
        crosstalkGate = !ownNoteSent;
    } else if (!ownNoteSent) {
        crosstalkGate = false;
    }
}
