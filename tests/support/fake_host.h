// The recording host the tests use: the host library's Host, keeping every
// call (opcode, index, value, float) and every event it was handed with its
// absolute sample time, plus the helpers to make an AGain bound to it and run
// audio through it in-process.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/again.h"
#include "tools/host/host.h"

using HostCall = host::HostCall;
using HostEvent = host::CapturedEvent;  // .midi as handed over, .sample = block start + deltaFrames

class FakeHost : public host::Host {
public:
    FakeHost();

    // Creates an effect bound to this host (owned by the caller) and, unless told
    // otherwise, switches it on so that it has its time base.
    std::unique_ptr<AGain> makeEffect(bool resume = true);

    // Runs one block through processReplacing; in0 and in1 may be null (silence).
    void process(AGain& effect, const float* in0, const float* in1, int32_t frames);
    // Runs a whole signal on channel 1 in blocks of `blockSize`.
    void run(AGain& effect, const std::vector<float>& signal, int32_t blockSize = 512);

    const std::vector<HostEvent>& events() const { return capture().events; }
    std::vector<HostEvent>& events() { return capture().events; }
    const std::vector<HostCall>& calls() const { return callLog(); }
    // Automation calls (index, value) in order.
    std::vector<std::pair<VstInt32, float>> automation() const;
    std::vector<HostEvent> notesOn() const;  // note-on events with velocity > 0
    size_t countCalls(VstInt32 opcode) const;
    void clear() { clearRecords(); }
};

// Silence of n samples, and a helper to make buffers.
std::vector<float> silence(size_t n);
