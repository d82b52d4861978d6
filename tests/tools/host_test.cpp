// The host library's Host with an effect record made in the test itself, as
// tests that construct their effect in-process use it: which host answers an
// effect, the time line, and what is recorded of events and automation.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scripted_effect.h"
#include "tools/host/host.h"

// Each event carries the block it came in and its absolute sample, block
// start + deltaFrames, over blocks of any length; empty and negative blocks
// leave the time line where it was.
TEST(HostTest, EventsCarryTheirBlockAndAbsoluteSample) {
    host::Host h;
    ScriptedEffect fx(host::Host::callback());
    h.bind(&fx.record);
    fx.deltas = {0, -1};  // the first and the last sample of each block
    const int32_t blocks[] = {512, 7, 1, 0, 300, -5, 64};
    struct Expected {
        int64_t sample, blockStart;
        int32_t blockFrames, sendCall;
    };
    std::vector<Expected> expected;
    int64_t start = 0;
    int call = 0;
    for (const int32_t frames : blocks) {
        runBlock(h, fx, frames);
        ++call;
        expected.push_back({start, start, frames, call});
        expected.push_back({start + frames - 1, start, frames, call});
        if (frames > 0) start += frames;
        EXPECT_EQ(h.position(), start) << frames;
    }
    const auto& events = h.capture().events;
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i) {
        const host::CapturedEvent& e = events[i];
        EXPECT_EQ(e.sample, expected[i].sample) << i;
        EXPECT_EQ(e.blockStart, expected[i].blockStart) << i;
        EXPECT_EQ(e.blockFrames, expected[i].blockFrames) << i;
        EXPECT_EQ(e.sendCall, expected[i].sendCall) << i;
        EXPECT_EQ(e.sample, e.blockStart + e.deltaFrames) << i;
        EXPECT_EQ(e.type, kVstMidiType);
        EXPECT_EQ(e.status, 0x90);
        EXPECT_EQ(e.data1, static_cast<uint8_t>(i));
        EXPECT_EQ(e.data2, 100);
        EXPECT_EQ(e.noteOffVelocity, 7);
        EXPECT_EQ(e.reserved1, 99);
        EXPECT_EQ(e.midi.deltaFrames, e.deltaFrames);
        EXPECT_EQ(static_cast<uint8_t>(e.midi.midiData[1]), e.data1);
    }
    EXPECT_EQ(h.sendCalls(), call);
}

// Automation from inside a block has that block's start; from outside, the
// start of the block processed last (after setPosition: the new position).
TEST(HostTest, AutomationKeepsTheBlockItCameInAndWhetherItWasInside) {
    host::Host h;
    ScriptedEffect fx(host::Host::callback());
    h.bind(&fx.record);
    fx.automateIndex = 3;
    runBlock(h, fx, 100);
    runBlock(h, fx, 50);
    fx.call(audioMasterAutomate, 5, nullptr, 0.75f);
    h.setPosition(1000);
    fx.call(audioMasterAutomate, 6, nullptr, 0.5f);
    const struct {
        int64_t sample;
        int32_t index;
        float value;
        bool inProcess;
    } expected[] = {{0, 3, 0.25f, true}, {100, 3, 0.25f, true}, {100, 5, 0.75f, false}, {1000, 6, 0.5f, false}};
    const auto& got = h.capture().automation;
    ASSERT_EQ(got.size(), std::size(expected));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].sample, expected[i].sample) << i;
        EXPECT_EQ(got[i].index, expected[i].index) << i;
        EXPECT_EQ(got[i].value, expected[i].value) << i;
        EXPECT_EQ(got[i].inProcess, expected[i].inProcess) << i;
    }
}

// An effect is answered by the host it is bound to, even when a newer host
// exists; an unbound one (a constructor, an entry's version query) by the
// newest host on the thread; once its host is gone, by nobody (every answer 0).
TEST(HostTest, EachEffectIsAnsweredByItsOwnHost) {
    auto first = std::make_unique<host::Host>();
    first->sampleRateAnswer = 48000;
    ScriptedEffect bound(host::Host::callback());
    first->bind(&bound.record);
    host::Host newest;
    newest.sampleRateAnswer = 96000;
    ScriptedEffect unbound(host::Host::callback());

    EXPECT_EQ(bound.call(audioMasterGetSampleRate), 48000);
    EXPECT_EQ(unbound.call(audioMasterGetSampleRate), 96000);
    EXPECT_EQ(host::Host::callback()(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f), 2400);
    newest.versionAnswer = 0;  // a host that refuses every plug-in
    EXPECT_EQ(host::Host::callback()(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f), 0);

    first.reset();
    EXPECT_EQ(bound.call(audioMasterGetSampleRate), 96000);  // now unbound: the newest answers
    newest.bind(&bound.record);
    newest.unbind(&bound.record);
    {
        host::Host inner;
        inner.bind(&unbound.record);
        EXPECT_EQ(unbound.call(audioMasterGetBlockSize), 512);
    }
    // The newest host is gone and nothing else is bound: no host answers.
    EXPECT_EQ(unbound.call(audioMasterGetSampleRate), 0);
    EXPECT_EQ(bound.call(audioMasterVersion), 0);
}

// The host that answers follows every change of the bindings, however often
// the same effect called before: effects calling in turn, an effect bound to
// a second host (the first one's unbind then leaves it there), unbound, bound
// again, and its host gone.
TEST(HostTest, EachCallIsAnsweredByTheHostBoundAtThatTime) {
    auto a = std::make_unique<host::Host>();
    a->sampleRateAnswer = 11025;
    auto b = std::make_unique<host::Host>();
    b->sampleRateAnswer = 22050;
    host::Host newest;  // made last: answers effects that are not bound
    newest.sampleRateAnswer = 44100;
    ScriptedEffect one(host::Host::callback()), two(host::Host::callback());
    auto answers = [&] {
        return std::vector<VstIntPtr>{one.call(audioMasterGetSampleRate), two.call(audioMasterGetSampleRate),
                                      one.call(audioMasterGetSampleRate)};
    };
    using A = std::vector<VstIntPtr>;
    EXPECT_EQ(answers(), (A{44100, 44100, 44100}));
    a->bind(&one.record);
    b->bind(&two.record);
    EXPECT_EQ(answers(), (A{11025, 22050, 11025}));
    b->bind(&one.record);  // taken over without an unbind
    EXPECT_EQ(answers(), (A{22050, 22050, 22050}));
    a->unbind(&one.record);  // not a's any more: stays with b
    EXPECT_EQ(answers(), (A{22050, 22050, 22050}));
    b->unbind(&one.record);
    EXPECT_EQ(answers(), (A{44100, 22050, 44100}));
    a->bind(&one.record);
    EXPECT_EQ(answers(), (A{11025, 22050, 11025}));
    b.reset();
    EXPECT_EQ(answers(), (A{11025, 44100, 11025}));
    a.reset();
    EXPECT_EQ(answers(), (A{44100, 44100, 44100}));
}

// recordCalls keeps every callback with its arguments; record = false keeps
// no events or automation (a probe, a fuzzer) while still answering them;
// clearRecords forgets what was recorded and keeps the time line.
TEST(HostTest, RecordsWhatItIsToldToRecord) {
    struct Case {
        bool record, recordCalls;
    } cases[] = {{true, false}, {true, true}, {false, true}, {false, false}};
    for (const Case& c : cases) {
        host::HostSettings s;
        s.record = c.record;
        s.recordCalls = c.recordCalls;
        host::Host h(s);
        ScriptedEffect fx(host::Host::callback());
        h.bind(&fx.record);
        fx.deltas = {3};
        fx.automateIndex = 9;
        runBlock(h, fx, 16);
        EXPECT_EQ(fx.call(audioMasterUpdateDisplay), 1);
        EXPECT_EQ(h.capture().events.size(), c.record ? 1u : 0u);
        EXPECT_EQ(h.capture().automation.size(), c.record ? 1u : 0u);
        EXPECT_EQ(h.sendCalls(), 1);
        if (c.recordCalls) {
            ASSERT_EQ(h.callLog().size(), 3u);
            EXPECT_EQ(h.callLog()[0].opcode, audioMasterAutomate);
            EXPECT_EQ(h.callLog()[0].index, 9);
            EXPECT_EQ(h.callLog()[0].opt, 0.25f);
            EXPECT_EQ(h.callLog()[1].opcode, audioMasterProcessEvents);
            EXPECT_EQ(h.callLog()[2].opcode, audioMasterUpdateDisplay);
        } else {
            EXPECT_TRUE(h.callLog().empty());
        }
        h.clearRecords();
        EXPECT_TRUE(h.capture().events.empty());
        EXPECT_TRUE(h.capture().automation.empty());
        EXPECT_EQ(h.capture().updateDisplayCalls, 0);
        EXPECT_TRUE(h.callLog().empty());
        EXPECT_EQ(h.sendCalls(), 0);
        EXPECT_EQ(h.position(), 16);
    }
}

// The hooks see every event list as handed over, even one the host does not
// record, and every automation call; they may call back into the effect.
TEST(HostTest, HooksSeeEveryListAndAutomationCall) {
    struct Watching : host::Host {
        Watching() : host::Host([] {
            host::HostSettings s;
            s.record = false;
            return s;
        }()) {}
        std::vector<VstInt32> listSizes;
        std::vector<VstInt32> automatedIndexes;
        ScriptedEffect* effect = nullptr;
        void eventsHandedOver(const VstEvents* list) override { listSizes.push_back(list ? list->numEvents : -1); }
        void automated(VstInt32 index, float) override {
            automatedIndexes.push_back(index);
            if (index == 1) effect->call(audioMasterAutomate, 2);  // re-entered from inside the hook
        }
    } h;
    ScriptedEffect fx(host::Host::callback());
    h.bind(&fx.record);
    h.effect = &fx;
    fx.deltas = {0, 1, 2};
    fx.automateIndex = 1;
    runBlock(h, fx, 8);
    fx.call(audioMasterProcessEvents);  // a null list
    EXPECT_EQ(h.listSizes, (std::vector<VstInt32>{3, -1}));
    EXPECT_EQ(h.automatedIndexes, (std::vector<VstInt32>{1, 2}));
    EXPECT_EQ(h.sendCalls(), 2);
}
