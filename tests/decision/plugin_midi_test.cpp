// MIDI through the built plug-in file, driven only through its exported entry
// and the effect record, with a host that checks what it is handed and when.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "platform/vst2/aeffect.h"
#include "support/drum_signals.h"
#include "support/midi_event.h"
#include "tools/host/plugin_module.h"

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

class PluginMidi : public ::testing::Test {
protected:
    std::string loadError;
    std::unique_ptr<host::PluginModule> lib = host::PluginModule::load(TAMBORIX_PLUGIN_PATH, loadError);

    void SetUp() override {
        rawHost = RawHost{};
        ASSERT_NE(lib, nullptr) << loadError;
    }
    AEffect* open() {
        AEffect* fx = lib->createEffect(hostCallback);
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

// Each event at the end of the sample whose note-ons share its time: a later
// call never carries an earlier time.
TEST_F(PluginMidi, ThruComesBackInTheNextBlockEachInTheCallOfItsTime) {
    AEffect* fx = open();
    ASSERT_NE(fx, nullptr);
    send(fx, {midiEvent(0x90, 60, 100, 3), midiEvent(0xB0, 7, 90, 10), midiEvent(0xF0, 0, 0, 0), midiEvent(0x80, 60, 0, 20)},
         {kVstMidiType, kVstMidiType, kVstSysExType, kVstMidiType});
    EXPECT_EQ(rawHost.calls, 0);
    process(fx, nullptr, 64);
    ASSERT_EQ(rawHost.calls, 3);
    ASSERT_EQ(rawHost.events.size(), 3u);  // the sysex event never passes
    const int deltas[] = {3, 10, 20};
    const unsigned char statuses[] = {0x90, 0xB0, 0x80};
    for (size_t i = 0; i < 3; ++i) {
        const Received& r = rawHost.events[i];
        EXPECT_EQ(r.samplesDone, deltas[i]);
        EXPECT_EQ(r.event.deltaFrames, deltas[i]);
        EXPECT_EQ(r.event.reserved1, 99);
        EXPECT_EQ(static_cast<unsigned char>(r.event.midiData[0]), statuses[i]);
    }
}

TEST_F(PluginMidi, WeakNoteIsDroppedWhileAnotherNotesLevelIsRecorded) {
    AEffect* a = open();
    AEffect* b = open();  // created before any note: a new instance clears the level
    ASSERT_TRUE(a && b);
    send(a, {midiEvent(0x90, 38, 100, 0)});  // records 100 for every instance
    send(b, {midiEvent(0x90, 40, 5, 0), midiEvent(0xB0, 1, 1, 1), midiEvent(0x90, 41, 10, 2)});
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

// A host reads the calls of one block as one stream: JACK refuses an event
// written before the last one, and the note behind it is lost. At any block
// size, Debug off and on, no call carries an event earlier than one already
// handed over in the block, each goes out at the end of the sample whose
// note-ons share its time, and the events and their times are those of
// single-sample blocks.
TEST_F(PluginMidi, NoEventOutOfTimeOrderWithinItsBlockAtAnyBlockSize) {
    std::vector<float> signal;
    appendSilence(signal, 3000);
    for (int k = 0; k < 24; ++k) {
        appendStroke(signal, ringing({110 + 3 * k, 0.3f + 0.02f * k}, 30, 0.6f, 12), k % 3 ? 1.0f : -1.0f);
        appendSilence(signal, 900 + 53 * k);  // note-offs fall between later note-ons
    }
    appendSilence(signal, 6000);

    using Stamped = std::tuple<int64_t, int, int, int, int>;  // time, status, note, velocity, off velocity
    for (bool debug : {false, true}) {
        std::vector<Stamped> reference;
        for (int32_t blockSize : {1, 7, 32, 100, 256, 512, 1024, 4096, 0}) {
            SCOPED_TRACE(testing::Message() << "blocks of " << blockSize << (debug ? ", Debug on" : ""));
            rawHost = RawHost{};
            AEffect* fx = open();
            ASSERT_NE(fx, nullptr);
            fx->setParameter(fx, kCalInput, 0.0f);
            fx->setParameter(fx, kGain1, 0.0f);
            fx->setParameter(fx, kThresh, 0.01f);
            fx->setParameter(fx, kDebug, debug ? 1.0f : 0.0f);
            const int32_t mixed[] = {17, 300, 1, 2048, 64, 5, 999};
            for (size_t start = 0, k = 0; start < signal.size(); ++k) {
                const int32_t size = blockSize ? blockSize : mixed[k % 7];
                const auto n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(size), signal.size() - start));
                process(fx, signal.data() + start, n);
                start += static_cast<size_t>(n);
            }
            std::vector<Stamped> got;
            int outOfOrder = 0, wrongCall = 0;
            for (size_t i = 0; i < rawHost.events.size(); ++i) {
                const Received& r = rawHost.events[i];
                ASSERT_GE(r.event.deltaFrames, 0);
                ASSERT_LT(r.event.deltaFrames, r.blockFrames);
                if (i > 0 && rawHost.events[i - 1].blockStart == r.blockStart &&
                    rawHost.events[i - 1].event.deltaFrames > r.event.deltaFrames)
                    ++outOfOrder;
                if (r.samplesDone != std::max(r.event.deltaFrames, 1)) ++wrongCall;
                got.emplace_back(r.blockStart + r.event.deltaFrames, static_cast<unsigned char>(r.event.midiData[0]),
                                 r.event.midiData[1], r.event.midiData[2], static_cast<unsigned char>(r.event.noteOffVelocity));
            }
            EXPECT_EQ(outOfOrder, 0);
            EXPECT_EQ(wrongCall, 0);
            std::sort(got.begin(), got.end());
            if (blockSize == 1) {
                reference = got;
                size_t notes = 0;
                for (const auto& e : got) notes += std::get<1>(e) == 0x90 && (std::get<2>(e) == 38 || std::get<2>(e) == 37);
                EXPECT_EQ(notes, 24u);
                if (debug) {
                    EXPECT_GT(got.size(), 10 * notes);  // the coded reports of each stroke
                }
            } else {
                EXPECT_EQ(got, reference);
            }
        }
    }
}
