// The block frame and the hand-over of what the detector decided.
//
// The detector runs through the block and hands its events over at fixed points
// of each sample, in the order it decided them. MIDI goes to the host at the end of
// every sample that queued something. A host may only receive events that lie
// inside the block it is processing, so an event whose time falls past the block
// (the note-off 50 ms after its note-on, usually) is held back and handed over
// at the end of the first sample of the block that contains it, with deltaFrames
// counted from that block's start: the host sees it at the same absolute time.
#include <algorithm>

#include "core/again.h"
#include "decision/diagnostic_codes.h"
#include "editor/again_editor.h"
#include "params/numeric.h"

namespace {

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

void AGain::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    detector.beginBlock();
    if (sampleFrames <= 0) return;
    // A host that processes before it ever switched the plug-in on gets the time
    // base of the rate it last set (44.1 kHz if none); the next resume replaces it.
    if (!detector.hasTimeBase()) detector.setSampleRate(getSampleRate());

    startEventBlock(sampleFrames);

    // A missing channel buffer reads as silence and a missing output is not written.
    const float* in0 = inputs ? inputs[0] : nullptr;
    const float* in1 = inputs ? inputs[1] : nullptr;
    float* out0 = outputs ? outputs[0] : nullptr;
    float* out1 = outputs ? outputs[1] : nullptr;

    detector.process(in0, in1, out0, out1, sampleFrames);
}

VstInt32 AGain::processEvents(VstEvents* events) {
    if (!events || events->numEvents <= 0) return 1;
    // The list is declared with two entries and really holds numEvents of them.
    detector.passThrough(events->events, events->numEvents);
    return 1;
}

void AGain::deliverEvents() {
    DetectorEvents& events = detector.events();
    events.settle();
    for (int i = 0; i < events.size(); ++i) {
        const DetectorEvent& e = events[i];
        switch (e.kind) {
            case DetectorEvent::Kind::Automated: tellHostAutomated(e.index, e.value); break;
            case DetectorEvent::Kind::Stored: storeInProgram(static_cast<ProgramField>(e.index), e.value); break;
            case DetectorEvent::Kind::Editor: showInEditor(e.index, e.value); break;
            case DetectorEvent::Kind::UpdateDisplay: updateDisplay(); break;
            case DetectorEvent::Kind::Midi: handOverMidi(events.midiRecords() + e.index, e.count, e.at); break;
            case DetectorEvent::Kind::ReleaseHeld: heldEvents.releaseAllFrom(blockStartTime + blockFrames); break;
            case DetectorEvent::Kind::StartupCheck: serveStartupCheck(); break;
            case DetectorEvent::Kind::SaveDefaults: queueDefaultsSave(); break;
            case DetectorEvent::Kind::MeterFall:
                // A run of samples with the meter at rest: the editor is told
                // once; telling it the same 0 again would change nothing.
                if (guiEditor) guiEditor->setParameter(kGuiVU, 0.0f);
                break;
        }
    }
    events.clear();
}

void AGain::sendQueuedEvents() {
    detector.flushQueue();
    deliverEvents();
}

// The user's defaults, as read ahead when the instance was made (or as this
// instance saved them before the check), and then the first program, unless
// the host restored the marker that says this instance has its own settings.
void AGain::serveStartupCheck() {
    startupCheckServed = true;
    const DefaultsSnapshot* read = takeReadAheadDefaults();  // ends the watching of the file
    if (getParameter(kDefaultsApplied) == 0.0f) {
        if (ownSaveBeforeStartupCheck)
            applyOwnSave();
        else if (read)
            applyDefaults(*read);
        setProgram(0);
    }
    setParameter(kDefaultsApplied, 1.0f);
}

void AGain::startEventBlock(VstInt32 sampleFrames) {
    if (blockFrames > 0) blockStartTime += blockFrames;
    blockFrames = sampleFrames;
    if (releaseHeldEvents) {
        releaseHeldEvents = false;
        heldEvents.releaseAllFrom(blockStartTime);
    }
    heldEvents.startBlock(blockStartTime, blockFrames);
    updateHeldEventsDue();
}

void AGain::updateHeldEventsDue() {
    const int64_t due = heldEvents.earliestDue();
    int32_t frame = INT32_MAX;
    if (blockFrames > 0 && due <= blockStartTime + blockFrames - 1)
        frame = due <= blockStartTime ? 0 : static_cast<int32_t>(due - blockStartTime);
    detector.setHeldEventsDueFrame(frame);
}

// At the end of every sample that queued something or reached the time of a
// held event. A host reads the calls of one block as one stream, so no call may
// carry an event earlier than one already handed over. This sample's note-ons
// lie one past it (blockPos already counts the sample being finished); every
// event of that same time goes out with them, held ones first (a note-off
// before a new note-on of the same time), and later ones wait for their own call.
void AGain::handOverMidi(VstMidiEvent* records, int32_t count, int32_t blockPos) {
    const int32_t reachFrame = std::min(blockPos, blockFrames - 1);
    const int64_t reach = blockStartTime + reachFrame;
    int due = 0;
    if (blockFrames > 0 && heldEvents.anyDueBy(reach)) due = heldEvents.takeDue(reach, blockStartTime, dueEvents);
    if (count > 0 || due > 0) sendList(records, count, due, blockPos, reachFrame);
    updateHeldEventsDue();
}

void AGain::sendList(VstMidiEvent* records, int32_t count, int due, int32_t blockPos, int32_t reachFrame) {
    if (!vstEvents) return;
    VstEvent** list = vstEvents->events;
    int listed = 0;
    for (int i = 0; i < due; ++i) list[listed++] = reinterpret_cast<VstEvent*>(&dueEvents[i]);
    for (int i = 0; i < count; ++i) {
        VstMidiEvent& e = records[i];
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
    if (listed == 0) return;

    sortByTime(list, listed);
    vstEvents->numEvents = listed;
    sendVstEventsToHost(vstEvents);
}

bool AGain::sendVstEventsToHost(VstEvents* events) {
    // The list is declared with two entries and really holds numEvents of them.
    VstEvent* const* list = events ? events->events : nullptr;
    if (list)
        for (VstInt32 i = 0; i < events->numEvents; ++i) {
            VstEvent* e = list[i];
            if (!e || e->type != kVstMidiType) continue;
            auto& midi = *reinterpret_cast<VstMidiEvent*>(e);
            if (midi.reserved1 == diag::kMark) midi.reserved1 = 0;
        }
    return AudioEffectX::sendVstEventsToHost(events);
}
