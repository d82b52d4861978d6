// What a host records while a plug-in runs: every event exactly as the plug-in
// handed it over and every automation call, each with its sample time on the
// host's time line, and (when asked) every callback the plug-in made.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vst2/aeffect.h"

namespace host {

struct CapturedEvent {
    int64_t sample = 0;      // block start + deltaFrames
    int64_t blockStart = 0;  // start of the block whose processing handed it over
    int32_t blockFrames = 0; // length of that block
    int32_t sendCall = 0;    // which audioMasterProcessEvents call carried it, from 1
    int32_t type = 0;        // 1 = MIDI; other kinds are kept with zero data bytes
    int32_t deltaFrames = 0;
    uint8_t status = 0, data1 = 0, data2 = 0;
    uint8_t noteOffVelocity = 0;
    uint8_t reserved1 = 0;   // the plug-in marks passed-through MIDI input with 99
    VstMidiEvent midi{};     // the whole record as handed over (MIDI events only)
};

struct AutomationRecord {
    int64_t sample = 0;      // start of the block in which (or after which) the plug-in automated it
    int32_t index = 0;
    float value = 0.0f;
    bool inProcess = false;  // called from inside processReplacing
};

struct HostCall {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
};

struct Capture {
    std::vector<CapturedEvent> events;
    std::vector<AutomationRecord> automation;
    int64_t updateDisplayCalls = 0;
    int64_t ioChangedCalls = 0;  // the plug-in said its inputs, outputs or initialDelay changed
};

}  // namespace host
