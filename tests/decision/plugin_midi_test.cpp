// MIDI through the built plug-in file, driven only through its exported entry
// and the effect record, with a host that checks what it is handed and when.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/vst2/aeffect.h"
#include "support/drum_signals.h"
#include "support/plugin_library.h"

namespace {

struct Received {
    VstMidiEvent event;
    int64_t blockStart;
    int32_t blockFrames;
    int32_t samplesDone;  // output samples already written when the host was called
    int call;
};

struct RawHost {
    std::vector<Received> events;
    int calls = 0;
    int64_t blockStart = 0;
    int32_t blockFrames = 0;
    float* out0 = nullptr;
} rawHost;

VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
    switch (opcode) {
        case audioMasterVersion: return 2400;
        case audioMasterGetSampleRate: return 44100;
        case audioMasterProcessEvents: {
            ++rawHost.calls;
            int32_t done = 0;
            while (done < rawHost.blockFrames && rawHost.out0[done] == 0.0f) ++done;
            const auto* list = static_cast<VstEvents*>(ptr);
            for (VstInt32 i = 0; i < list->numEvents; ++i)
                rawHost.events.push_back({*reinterpret_cast<const VstMidiEvent*>(list->events[i]), rawHost.blockStart,
                                          rawHost.blockFrames, done, rawHost.calls});
            return 1;
        }
        default: return 0;
    }
}

VstMidiEvent midi(unsigned char status, int data1, int data2, int delta) {
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = sizeof(VstMidiEvent);
    e.deltaFrames = delta;
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(data1);
    e.midiData[2] = static_cast<char>(data2);
    return e;
}

class PluginMidi : public ::testing::Test {
protected:
    PluginLibrary lib{TAMBORIX_PLUGIN_PATH};

    void SetUp() override {
        rawHost = RawHost{};
        ASSERT_TRUE(lib.isOpen()) << lib.error();
    }
    AEffect* open() {
        AEffect* fx = lib.createEffect(hostCallback);
        if (!fx) return nullptr;
        fx->dispatcher(fx, effOpen, 0, 0, nullptr, 0.0f);
        fx->dispatcher(fx, effMainsChanged, 0, 1, nullptr, 0.0f);
        fx->setParameter(fx, kDefaultsApplied, 1.0f);  // the machine's own defaults stay out
        opened.push_back(fx);
        return fx;
    }
    void TearDown() override {
        for (AEffect* fx : opened) fx->dispatcher(fx, effClose, 0, 0, nullptr, 0.0f);
    }
    void send(AEffect* fx, std::vector<VstMidiEvent> events, std::vector<VstInt32> types = {}) {
        std::vector<VstIntPtr> storage(2 + events.size());
        auto* list = reinterpret_cast<VstEvents*>(storage.data());
        list->numEvents = static_cast<VstInt32>(events.size());
        for (size_t i = 0; i < events.size(); ++i) {
            if (i < types.size()) events[i].type = types[i];
            list->events[i] = reinterpret_cast<VstEvent*>(&events[i]);
        }
        EXPECT_EQ(fx->dispatcher(fx, effProcessEvents, 0, 0, list, 0.0f), 1);
    }
    void process(AEffect* fx, const float* in, int32_t frames) {
        std::vector<float> zeros(static_cast<size_t>(frames), 0.0f), out0(zeros.size(), 1.0f), out1(zeros.size(), 1.0f);
        float* ins[2] = {const_cast<float*>(in ? in : zeros.data()), zeros.data()};
        float* outs[2] = {out0.data(), out1.data()};
        rawHost.blockFrames = frames;
        rawHost.out0 = out0.data();
        fx->processReplacing(fx, ins, outs, frames);
        rawHost.blockStart += frames;
    }
    std::vector<AEffect*> opened;
};

}  // namespace

TEST_F(PluginMidi, ThruComesBackAtTheEndOfTheFirstSampleOfTheNextBlock) {
    AEffect* fx = open();
    ASSERT_NE(fx, nullptr);
    send(fx, {midi(0x90, 60, 100, 3), midi(0xB0, 7, 90, 10), midi(0xF0, 0, 0, 0), midi(0x80, 60, 0, 20)},
         {kVstMidiType, kVstMidiType, kVstSysExType, kVstMidiType});
    EXPECT_EQ(rawHost.calls, 0);
    process(fx, nullptr, 64);
    ASSERT_EQ(rawHost.calls, 1);
    ASSERT_EQ(rawHost.events.size(), 3u);  // the sysex event never passes
    const int deltas[] = {3, 10, 20};
    const unsigned char statuses[] = {0x90, 0xB0, 0x80};
    for (size_t i = 0; i < 3; ++i) {
        const Received& r = rawHost.events[i];
        EXPECT_EQ(r.samplesDone, 1);
        EXPECT_EQ(r.event.deltaFrames, deltas[i]);
        EXPECT_EQ(r.event.reserved1, 99);
        EXPECT_EQ(static_cast<unsigned char>(r.event.midiData[0]), statuses[i]);
    }
}

TEST_F(PluginMidi, WeakNoteIsDroppedWhileAnotherNotesLevelIsRecorded) {
    AEffect* a = open();
    AEffect* b = open();  // created before any note: a new instance clears the level
    ASSERT_TRUE(a && b);
    send(a, {midi(0x90, 38, 100, 0)});  // records 100 for every instance
    send(b, {midi(0x90, 40, 5, 0), midi(0xB0, 1, 1, 1), midi(0x90, 41, 10, 2)});
    process(b, nullptr, 16);
    std::vector<int> passed;
    for (const auto& r : rawHost.events) passed.push_back(r.event.midiData[1]);
    EXPECT_EQ(passed, (std::vector<int>{1, 41}));  // the CC passes; 5 < 100 x 0.1 is crosstalk
}

TEST_F(PluginMidi, EveryEventInsideItsBlockAndNoteOffsFiftyMsLater) {
    std::vector<float> signal;
    appendSilence(signal, 3000);
    for (int k = 0; k < 6; ++k) {
        appendStroke(signal, ringing({120, 0.3f + 0.1f * k}, 30, 0.6f, 12), 1.0f);
        appendSilence(signal, 1500 + 37 * k);  // notes closer than their 50 ms
    }
    appendSilence(signal, 6000);

    for (int32_t blockSize : {32, 100, 512, 4096}) {
        rawHost = RawHost{};
        AEffect* fx = open();
        ASSERT_NE(fx, nullptr);
        fx->setParameter(fx, kCalInput, 0.0f);
        fx->setParameter(fx, kGain1, 0.0f);
        fx->setParameter(fx, kThresh, 0.01f);
        for (size_t start = 0; start < signal.size(); start += static_cast<size_t>(blockSize)) {
            const auto n = static_cast<int32_t>(std::min<size_t>(blockSize, signal.size() - start));
            process(fx, signal.data() + start, n);
        }
        std::map<int, std::vector<int64_t>> on, off;
        for (const auto& r : rawHost.events) {
            EXPECT_GE(r.event.deltaFrames, 0);
            EXPECT_LT(r.event.deltaFrames, r.blockFrames);
            const int64_t t = r.blockStart + r.event.deltaFrames;
            const auto status = static_cast<unsigned char>(r.event.midiData[0]);
            (status == 0x90 ? on : off)[r.event.midiData[1]].push_back(t);
        }
        size_t notes = 0;
        for (const auto& [note, times] : on) {
            ASSERT_EQ(off[note].size(), times.size()) << "note " << note << " blocks of " << blockSize;
            for (size_t i = 0; i < times.size(); ++i) EXPECT_EQ(off[note][i] - times[i], 2205);
            notes += times.size();
        }
        EXPECT_EQ(notes, 6u) << "blocks of " << blockSize;
    }
}
