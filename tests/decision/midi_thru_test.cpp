// MIDI thru: what passes, what the crosstalk filter drops, what the shared level
// records, and when the passed events reach the host.
#include <gtest/gtest.h>

#include <vector>

#include "support/fake_host.h"

namespace {

VstMidiEvent midi(unsigned char status, int data1, int data2, int delta = 0) {
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = 32;
    e.deltaFrames = delta;
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(data1);
    e.midiData[2] = static_cast<char>(data2);
    return e;
}

// A host-built list of any length.
struct EventList {
    explicit EventList(std::vector<VstMidiEvent> e) : events(std::move(e)) {
        storage.resize(2 + events.size() + 2);
        list = reinterpret_cast<VstEvents*>(storage.data());
        list->numEvents = static_cast<VstInt32>(events.size());
        for (size_t i = 0; i < events.size(); ++i) list->events[i] = reinterpret_cast<VstEvent*>(&events[i]);
    }
    std::vector<VstMidiEvent> events;
    std::vector<VstIntPtr> storage;
    VstEvents* list;
};

}  // namespace

// Each in the call that also carries the note-ons of its time, so that no later
// call hands over anything earlier.
TEST(MidiThru, PassedEventsComeBackWithTheirOwnTimesEachInTheCallOfItsTime) {
    FakeHost host;
    auto fx = host.makeEffect();
    EventList in({midi(0x90, 60, 100, 0), midi(0xB0, 7, 90, 17), midi(0x80, 60, 0, 63)});
    EXPECT_EQ(fx->dispatcher(effProcessEvents, 0, 0, in.list, 0.0f), 1);
    EXPECT_EQ(fx->detector.eventCount, 3);
    EXPECT_EQ(host.sendCalls(), 0);
    host.process(*fx, nullptr, nullptr, 64);
    ASSERT_EQ(host.sendCalls(), 3);
    ASSERT_EQ(host.events().size(), 3u);
    const int expectedDelta[] = {0, 17, 63};
    for (size_t i = 0; i < 3; ++i) {
        const VstMidiEvent& got = host.events()[i].midi;
        EXPECT_EQ(host.events()[i].sendCall, static_cast<int>(i) + 1);
        EXPECT_EQ(got.deltaFrames, expectedDelta[i]);
        EXPECT_EQ(got.reserved1, 99);
        EXPECT_EQ(got.midiData[1], in.events[i].midiData[1]);
        EXPECT_EQ(got.midiData[2], in.events[i].midiData[2]);
    }
}

TEST(MidiThru, OnlyMidiEventsPassAndTheQueueLimitHolds) {
    FakeHost host;
    auto fx = host.makeEffect();
    VstMidiEvent sysex = midi(0xF0, 0, 0);
    sysex.type = 6;  // system exclusive
    struct Case {
        int queued;
        int after;
    } cases[] = {{0, 1}, {28, 29}, {29, 29}};
    for (const auto& c : cases) {
        fx->detector.eventCount = c.queued;
        EventList in({sysex, midi(0xB0, 1, 2)});
        fx->processEvents(in.list);
        EXPECT_EQ(fx->detector.eventCount, c.after) << c.queued;
    }
    fx->detector.eventCount = 0;
    EventList onlySysex({sysex});
    fx->processEvents(onlySysex.list);
    EXPECT_EQ(fx->detector.eventCount, 0);
    EventList empty({});
    EXPECT_EQ(fx->processEvents(empty.list), 1);
}

TEST(MidiThru, WeakNoteIsTakenForCrosstalk) {
    FakeHost host;
    auto fx = host.makeEffect();
    struct Case {
        int velocity;
        bool passes;
        int levelAfter;
    } cases[] = {{5, false, 100}, {9, false, 100}, {10, true, 10}, {120, true, 120}};
    for (const auto& c : cases) {
        fx->detector.eventCount = 0;
        fx->detector.thruNoteActive = false;
        storeSharedNoteLevel(100);
        EventList in({midi(0x91, 38, c.velocity)});
        fx->processEvents(in.list);
        EXPECT_EQ(fx->detector.eventCount, c.passes ? 1 : 0) << c.velocity;
        EXPECT_EQ(loadSharedNoteLevel(), c.levelAfter) << c.velocity;
        EXPECT_EQ(fx->detector.thruNoteActive, c.passes);
    }
    fx->detector.eventCount = 0;
}

TEST(MidiThru, ControlChangeAlwaysPassesAndLeavesTheLevel) {
    FakeHost host;
    auto fx = host.makeEffect();
    storeSharedNoteLevel(127);
    EventList in({midi(0xB0, 64, 0), midi(0xE0, 0, 1), midi(0xA0, 38, 1)});
    fx->processEvents(in.list);
    EXPECT_EQ(fx->detector.eventCount, 3);
    EXPECT_EQ(loadSharedNoteLevel(), 127);
    EXPECT_FALSE(fx->detector.thruNoteActive);
    fx->detector.eventCount = 0;
}

TEST(MidiThru, OnePassedNoteOpensTheWayForOthersFor80Ms) {
    FakeHost host;
    auto fx = host.makeEffect();
    // A weak note is recorded while another note's level stands: the second,
    // weaker than a tenth of the first, passes because the first one opened the way.
    EventList in({midi(0x90, 38, 120), midi(0x90, 40, 3), midi(0x80, 38, 0)});
    storeSharedNoteLevel(100);
    fx->processEvents(in.list);
    EXPECT_EQ(fx->detector.eventCount, 3);
    EXPECT_EQ(loadSharedNoteLevel(), 0);  // a passed note-off records its velocity byte
    host.process(*fx, nullptr, nullptr, 64);

    // The window: 3520 samples after the last passed note event, the level clears
    // (this instance's own stroke window is long closed).
    fx->detector.samplesSinceStroke = 10000;
    EventList next({midi(0x90, 38, 50)});
    fx->processEvents(next.list);
    EXPECT_EQ(loadSharedNoteLevel(), 50);
    host.process(*fx, nullptr, nullptr, 3520);
    EXPECT_EQ(loadSharedNoteLevel(), 50);
    EXPECT_TRUE(fx->detector.thruNoteActive);
    host.process(*fx, nullptr, nullptr, 1);
    EXPECT_EQ(loadSharedNoteLevel(), 0);
    EXPECT_FALSE(fx->detector.thruNoteActive);
}
