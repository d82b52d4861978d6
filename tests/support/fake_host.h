// A recording host for tests: answers the callbacks a host answers and keeps
// every call (opcode, index, value, float) and every MIDI event it was handed,
// with the absolute sample time block start + deltaFrames.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/again.h"

struct HostCall {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
};

struct HostEvent {
    VstMidiEvent event;   // as handed over
    int64_t time;         // block start + deltaFrames
    int64_t blockStart;   // start of the block it was handed over in
    int32_t blockFrames;  // length of that block
    int sendCall;         // which audioMasterProcessEvents call carried it
};

class FakeHost {
public:
    FakeHost();
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    audioMasterCallback callback() const;

    // Creates an effect bound to this host (owned by the caller) and, unless told
    // otherwise, switches it on so that it has its time base.
    std::unique_ptr<AGain> makeEffect(bool resume = true);
    // Binds an effect created elsewhere (for example through the entry point).
    void bind(AEffect* effect);

    // Runs one block through processReplacing; in1 may be null (silence).
    void process(AGain& effect, const float* in0, const float* in1, int32_t frames);
    // Runs a whole signal on channel 1 in blocks of `blockSize`.
    void run(AGain& effect, const std::vector<float>& signal, int32_t blockSize = 512);

    // Automation calls (index, value) in order.
    std::vector<std::pair<VstInt32, float>> automation() const;
    std::vector<HostEvent> notesOn() const;  // note-on events with velocity > 0
    size_t countCalls(VstInt32 opcode) const;
    void clear();

    VstIntPtr versionAnswer = 2400;
    VstIntPtr sampleRateAnswer = 44100;
    VstIntPtr blockSizeAnswer = 512;

    std::vector<HostCall> calls;
    std::vector<HostEvent> events;
    int sendCalls = 0;
    int64_t samplePos = 0;  // absolute position of the next block
    int32_t currentBlockFrames = 0;

    VstIntPtr handle(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

private:
    // The audio thread and the host's threads both call back (automation).
    std::mutex callMutex;
};

// Silence of n samples, and a helper to make buffers.
std::vector<float> silence(size_t n);
