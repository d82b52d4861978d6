// An effect record made in a test itself, for tests of the host library's
// Host: its processReplacing hands over one MIDI event at each of the deltas
// it is given and automates parameter `automateIndex` once per block.
#pragma once

#include <cstring>
#include <vector>

#include "tools/host/host.h"

namespace {

// record.object holds the address of this very object and processEntry reads it back, so a copied
// or moved ScriptedEffect would still run on the first one's deltas and nextNote. Build it in
// place and keep it alive while a host uses its record.
struct ScriptedEffect {
    AEffect record{};
    audioMasterCallback callback = nullptr;
    std::vector<VstInt32> deltas;
    VstInt32 automateIndex = -1;
    uint8_t nextNote = 0;

    explicit ScriptedEffect(audioMasterCallback cb) : callback(cb) {
        record.magic = kEffectMagic;
        record.object = this;
        record.processReplacing = &ScriptedEffect::processEntry;
        record.flags = effFlagsCanReplacing;
    }
    VstIntPtr call(VstInt32 opcode, VstInt32 index = 0, void* ptr = nullptr, float opt = 0.0f) {
        return callback(&record, opcode, index, 0, ptr, opt);
    }
    static void VSTCALLBACK processEntry(AEffect* e, float**, float**, VstInt32 frames) {
        auto* self = static_cast<ScriptedEffect*>(e->object);
        if (self->automateIndex >= 0) self->call(audioMasterAutomate, self->automateIndex, nullptr, 0.25f);
        if (self->deltas.empty()) return;
        std::vector<VstMidiEvent> events(self->deltas.size());
        // VstEvents is a header followed by a run of pointers, so the buffer is the offset of that
        // run, one pointer per event and 16 spare bytes.
        std::vector<unsigned char> list(offsetof(VstEvents, events) + events.size() * sizeof(VstEvent*) + 16, 0);
        auto* header = reinterpret_cast<VstEvents*>(list.data());
        header->numEvents = static_cast<VstInt32>(events.size());
        auto** slots = reinterpret_cast<VstEvent**>(list.data() + offsetof(VstEvents, events));
        for (size_t i = 0; i < events.size(); ++i) {
            VstMidiEvent& m = events[i];
            std::memset(&m, 0, sizeof m);
            m.type = kVstMidiType;
            m.byteSize = sizeof m;
            // A negative delta counts back from the block's end: -1 in a block of 512 frames
            // becomes 511.
            m.deltaFrames = self->deltas[i] < 0 ? frames + self->deltas[i] : self->deltas[i];
            m.midiData[0] = static_cast<char>(0x90);
            // The counter runs on across blocks, so successive events can be told apart by note
            // number.
            m.midiData[1] = static_cast<char>(self->nextNote++);
            m.midiData[2] = 100;
            m.noteOffVelocity = 7;
            m.reserved1 = 99;
            slots[i] = reinterpret_cast<VstEvent*>(&m);
        }
        // events and list are locals, so the pointers handed over hold only during this call.
        self->call(audioMasterProcessEvents, 0, header);
    }
};

void runBlock(host::Host& h, ScriptedEffect& fx, int32_t frames) {
    // A frames value of zero or less gives empty buffers, yet process still receives it unchanged.
    std::vector<float> in(frames > 0 ? static_cast<size_t>(frames) : 0, 0.0f), out = in;
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {out.data(), out.data()};
    h.process(&fx.record, ins, outs, frames);
}

}  // namespace
