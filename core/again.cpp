#include "core/again.h"

#include <cstring>
#include <new>

#include "params/numeric.h"
#include "editor/again_editor.h"
#include "persist/defaults_worker.h"

AGainProgram::AGainProgram() {
    for (const auto& p : kParameters)
        if (p.field != pfNone) value[p.field] = p.defaultValue;
    vstStrncpy(name, "Init", sizeof(name));
}

AGain::AGain(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, kNumPrograms, kNumParams) {
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(fourCharCode('K', 'B', 'R', 'W'));
    canProcessReplacing();

    storeSharedNoteLevel(0);  // a new instance clears the gate for every instance

    // The editor registers itself with the effect (has-editor flag) in its base.
    guiEditor = new (std::nothrow) AGainEditor(this);
    if (!guiEditor) setEditor(nullptr);
    detector.editorAttached = guiEditor != nullptr;
    detector.setReceiver([](void* fx) { static_cast<AGain*>(fx)->deliverEvents(); }, this);

    // The list header and its pointers, allocated once.
    constexpr size_t kListBytes = offsetof(VstEvents, events) + kEventListSlots * sizeof(VstEvent*);
    vstEvents = static_cast<VstEvents*>(::operator new(kListBytes, std::nothrow));
    if (vstEvents) std::memset(vstEvents, 0, kListBytes);

    programs = new (std::nothrow) AGainProgram[kNumPrograms];
    if (programs) setProgram(0);

    // Reads the user defaults now, on the host's thread, and starts their writer.
    defaultsWorker = new (std::nothrow) DefaultsWorker();
}

AGain::~AGain() {
    delete defaultsWorker;  // writes a save still waiting, and ends its thread
    defaultsWorker = nullptr;
    ::operator delete(vstEvents);
    vstEvents = nullptr;
    delete[] programs;
    programs = nullptr;
    // The base deletes the editor.
}

// A rate that is no positive finite number (a host may set one) gives the
// 44.1 kHz time base; see timeBaseFromRate.
void AGain::resume() { detector.setSampleRate(updateSampleRate()); }

// Held-back note-offs go out at the next block: the host's timeline may not
// continue where it stopped.
void AGain::suspend() { releaseHeldEvents = true; }

bool AGain::getEffectName(char* name) {
    vstStrncpy(name, "Tamborix FREE", kVstMaxEffectNameLen);
    return true;
}

bool AGain::getVendorString(char* text) {
    vstStrncpy(text, "Corvinthal", kVstMaxVendorStrLen);
    return true;
}

bool AGain::getProductString(char* text) {
    vstStrncpy(text, "Tamborix FREE", kVstMaxProductStrLen);
    return true;
}

VstInt32 AGain::getVendorVersion() { return 1000; }

VstInt32 AGain::canDo(char* text) {
    static const char* const kCanDo[] = {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo",
                                         "sendVstEvents", "sendVstMidiEvent"};
    for (const char* s : kCanDo)
        if (std::strcmp(text, s) == 0) return 1;
    return -1;
}
