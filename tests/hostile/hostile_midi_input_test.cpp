// MIDI input as careless hosts deliver it: counts of zero and below, null
// entries, event kinds other than MIDI, wrong sizes, delta times outside the
// block, and far more events than the queue holds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hostile_support.h"

namespace {

// A host-side event list with room for any number of entries.
struct HostList {
    std::vector<VstMidiEvent> records;
    std::vector<VstEvent*> entries;
    std::vector<uint64_t> storage;

    VstEvents* build(VstInt32 count) {
        storage.assign(2 + entries.size() + 2, 0);
        auto* list = reinterpret_cast<VstEvents*>(storage.data());
        list->numEvents = count;
        VstEvent** slots = list->events;
        for (size_t i = 0; i < entries.size(); ++i) slots[i] = entries[i];
        return list;
    }
    void add(VstInt32 type, VstInt32 byteSize, VstInt32 deltaFrames, unsigned char status, unsigned char data1,
             unsigned char data2) {
        VstMidiEvent e{};
        e.type = type;
        e.byteSize = byteSize;
        e.deltaFrames = deltaFrames;
        e.midiData[0] = static_cast<char>(status);
        e.midiData[1] = static_cast<char>(data1);
        e.midiData[2] = static_cast<char>(data2);
        records.push_back(e);
    }
    void addNull() { records.push_back(VstMidiEvent{}), nullIndex.push_back(records.size() - 1); }
    void seal() {
        entries.clear();
        for (size_t i = 0; i < records.size(); ++i) {
            bool isNull = false;
            for (size_t n : nullIndex) isNull |= n == i;
            entries.push_back(isNull ? nullptr : reinterpret_cast<VstEvent*>(&records[i]));
        }
    }
    std::vector<size_t> nullIndex;
};

std::unique_ptr<AGain> effectFor(FakeHost& host) {
    auto fx = host.makeEffect();
    fx->setParameter(kDefaultsApplied, 1.0f);
    host.clear();
    return fx;
}

size_t thruEventsSeen(const FakeHost& host) {
    size_t n = 0;
    for (const HostEvent& e : host.events()) n += e.midi.reserved1 == 99;
    return n;
}

}  // namespace

// Counts of zero and below change nothing, even with entries in the list.
TEST(HostileMidiInput, CountsOfZeroAndBelow) {
    for (VstInt32 count : {0, -1, -29, INT32_MIN}) {
        FakeHost host;
        auto fx = effectFor(host);
        HostList list;
        list.add(kVstMidiType, sizeof(VstMidiEvent), 0, 0x90, 60, 100);
        list.seal();
        AEffect* e = fx->getAeffect();
        EXPECT_EQ(e->dispatcher(e, effProcessEvents, 0, 0, list.build(count), 0.0f), 1) << count;
        EXPECT_EQ(fx->detector.eventCount, 0) << count;
        EXPECT_EQ(e->dispatcher(e, effProcessEvents, 0, 0, nullptr, 0.0f), 0);
    }
}

// Far more events than the queue holds, with null entries, other event kinds
// and wrong sizes among them: only MIDI events pass, up to the 29 queue slots;
// the host receives them at the first sample, all inside the block.
TEST(HostileMidiInput, MoreEventsThanTheQueueHolds) {
    FakeHost host;
    auto fx = effectFor(host);
    HostList list;
    for (int i = 0; i < 200; ++i) {
        switch (i % 5) {
            case 0: list.addNull(); break;
            case 1: list.add(kVstSysExType, 48, 0, 0xF0, 1, 2); break;
            case 2: list.add(kVstMidiType, -5, 3, 0xB0, 7, 100); break;  // wrong size, still MIDI
            case 3: list.add(77, sizeof(VstMidiEvent), 0, 0x90, 60, 100); break;
            default: list.add(kVstMidiType, sizeof(VstMidiEvent), i, 0xB0, 1, 64); break;
        }
    }
    list.seal();
    AEffect* e = fx->getAeffect();
    EXPECT_EQ(e->dispatcher(e, effProcessEvents, 0, 0, list.build(200), 0.0f), 1);
    EXPECT_EQ(fx->detector.eventCount, kMaxQueuedEvents);
    host.run(*fx, silence(512), 512);
    EXPECT_EQ(thruEventsSeen(host), static_cast<size_t>(kMaxQueuedEvents));
    for (const HostEvent& h : host.events()) {
        EXPECT_EQ(h.midi.type, kVstMidiType);
        EXPECT_GE(h.midi.deltaFrames, 0);
        EXPECT_LT(h.midi.deltaFrames, 512);
    }
}

// Delta times no host should send (negative, far past the block) do not make
// the plug-in hand the host an event outside the block it is processing.
TEST(HostileMidiInput, DeltaTimesOutsideTheBlock) {
    FakeHost host;
    auto fx = effectFor(host);
    HostList list;
    for (VstInt32 delta : {-1, INT32_MIN, 511, 512, 100000, INT32_MAX})
        list.add(kVstMidiType, sizeof(VstMidiEvent), delta, 0xB0, 10, 20);
    list.seal();
    AEffect* e = fx->getAeffect();
    e->dispatcher(e, effProcessEvents, 0, 0, list.build(6), 0.0f);
    for (int block = 0; block < 8; ++block) host.run(*fx, silence(256), 256);
    for (const HostEvent& h : host.events()) {
        EXPECT_GE(h.midi.deltaFrames, 0);
        EXPECT_LT(h.midi.deltaFrames, h.blockFrames);
    }
    EXPECT_GE(thruEventsSeen(host), 3u);  // the ones inside the first blocks at least
}

// Note bytes outside the MIDI range in the input are the host's own: they pass
// through as they came, while the plug-in's own notes stay valid.
TEST(HostileMidiInput, OddNoteBytesPassThroughUnchanged) {
    FakeHost host;
    auto fx = effectFor(host);
    fx->setParameter(kCalInput, 0.0f);
    HostList list;
    list.add(kVstMidiType, sizeof(VstMidiEvent), 0, 0x9F, 200, 255);
    list.add(kVstMidiType, sizeof(VstMidiEvent), 0, 0x80, 255, 0);
    list.seal();
    AEffect* e = fx->getAeffect();
    e->dispatcher(e, effProcessEvents, 0, 0, list.build(2), 0.0f);
    host.run(*fx, hostile::drumTake(2, 0.5f), 512);
    ASSERT_EQ(thruEventsSeen(host), 2u);
    EXPECT_EQ(static_cast<unsigned char>(host.events()[0].midi.midiData[1]), 200);
    hostile::expectValidMidi(host);
}
