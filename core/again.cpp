#include "core/again.h"

#include <cstring>
#include <new>

#include "core/numeric.h"
#include "editor/again_editor.h"
#include "persist/defaults_worker.h"

std::atomic<int32_t> sharedNoteLevel{0};

AGainProgram::AGainProgram() {
    for (const auto& p : kParameters)
        if (p.field != pfNone) value[p.field] = p.defaultValue;
    vstStrncpy(name, "Init", sizeof(name));
}

AGain::AGain(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, kNumPrograms, kNumParams) {
    programs = nullptr;
    vstEvents = nullptr;
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(fourCharCode('K', 'B', 'R', 'W'));
    canProcessReplacing();

    resetEngine();

    hitNote = 38;
    ssNote = 37;
    noiseFloor = 0.003f;
    crosstalkRatio = 0.1f;
    storeSharedNoteLevel(0);  // a new instance clears the gate for every instance
    samplesPerMs = 0.0;
    debug = false;
    saveDefaultPending = false;
    crosstalkGate = false;
    ownNoteSent = false;
    resetPending = false;
    defaultsChecked = false;
    defaultsApplied = false;
    strokeJustStarted = false;
    saveTimer = 0;
    eventCount = 0;
    halfCycleSamples = 0;
    strokeStartPos = 0;
    lastNoteLevel = 0.0f;
    noteOwnerTag = 0;
    peakGrowth = 0.0f;

    // The editor registers itself with the effect (has-editor flag) in its base.
    guiEditor = new (std::nothrow) AGainEditor(this);
    if (!guiEditor) setEditor(nullptr);

    // The list header and 30 pointers: one 256-byte block on 64-bit hosts.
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

void AGain::resetEngine() {
    prevSample = 0.0f;
    slope = 0.0f;
    prevSlope = 0.0f;
    for (auto& v : halfCyclePeaks) v = 0.0f;
    for (auto& v : halfCycleLengths) v = 0;
    for (auto& v : valleyPos) v = 0;
    for (auto& v : valleyLevel) v = 0.0f;
    saveDefaultPending = false;
    resetPending = false;
    calInput = true;
    inputGain = 5.0f;
    ssGain = 12.0f;
    calPeak = 0.0f;
    ssCalPeak = 0.0f;
    thresh = 0.0f;
    swapInputs = false;
    flipPhase = false;
    hitOn = true;
    hitMin = 1;
    hitMax = 127;
    hitCurve = 0.5f;
    ssOn = true;
    ssMin = 1;
    ssMax = 127;
    ssCurve = 0.5f;
    shortSS = 0.0f;
    longSS = 0.0f;
    decayCoeff = -0.02f;
    cyclesToScan = 2;
    vuLevel = 0.0f;
    vuHoldSamples = 0;
    clipShown = false;
    clipHoldSamples = 0;
    blockPos = 0;
    samplesSinceNote = 0;
    samplesSinceStroke = 0;
    strokeActive = false;
    strokeJustStarted = false;
    strokeStartPos = 0;
    strokeHalfCycles = 0;
    slowHalfCycles = 0;
    strokePeak = 0.0f;
    firstLobePeak = 0.0f;
    strokeDirection = 0.0f;
    refLobe = 0;
    resplitDone = false;
    peakTime = 0.0f;
    lastNoteLevel = 0.0f;
    decaySlowCount = 0;
    decayFastCount = 0;
    armed = false;
    thruNoteActive = false;
    thruHoldSamples = 0;
}

// A rate that is no positive finite number (a host may set one) gives the
// 44.1 kHz time base; see timeBaseFromRate.
void AGain::resume() { samplesPerMs = timeBaseFromRate(updateSampleRate()); }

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
