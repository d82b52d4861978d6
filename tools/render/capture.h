// What the host side records while the plug-in runs: every event exactly as the
// plug-in handed it over, and every automation call, each with its sample time.
#pragma once

#include <cstdint>
#include <vector>

namespace render {

struct CapturedEvent {
    int64_t sample = 0;     // block start + deltaFrames
    int64_t blockStart = 0; // start of the block whose processing handed it over
    int32_t type = 0;       // 1 = MIDI; other kinds are kept with zero data bytes
    int32_t deltaFrames = 0;
    uint8_t status = 0, data1 = 0, data2 = 0;
    uint8_t noteOffVelocity = 0;
    uint8_t reserved1 = 0;  // the plug-in marks passed-through MIDI input with 99
};

struct AutomationRecord {
    int64_t sample = 0;     // start of the block in which the plug-in automated it
    int32_t index = 0;
    float value = 0.0f;
};

struct Capture {
    std::vector<CapturedEvent> events;
    std::vector<AutomationRecord> automation;
    int64_t updateDisplayCalls = 0;
};

}  // namespace render
