// The output queue: pair accounting, record contents, the diagnostic byte rules,
// editor lamps and the hand-over to the host.
#include <gtest/gtest.h>

#include "support/fake_host.h"
#include "support/recording_editor.h"

namespace {

// Plain char may be signed, in which case a stored 0x90 reads back as -112 and would never equal
// 0x90. Bytes of 0x80 and above therefore go through this cast before they are compared.
unsigned char u8(char c) { return static_cast<unsigned char>(c); }

// Sets the count directly instead of queueing pairs, so odd fill levels such as 27 can be reached.
// The loop has no bounds check: the caller must keep events within the array.
void fillQueue(AGain& fx, int events) {
    for (int i = 0; i < events; ++i) fx.detector.midiEvents[i] = VstMidiEvent{};
    fx.detector.eventCount = events;
}

}  // namespace

TEST(MidiQueue, PairIsTakenWholeOnlyWithRoomForBoth) {
    FakeHost host;
    auto fx = host.makeEffect();
    struct Case {
        int queued;
        // A pair goes in only if both records fit under 29: 27 becomes 29, while 28 stays 28
        // although one slot is still free.
        int after;
    } cases[] = {{0, 2}, {26, 28}, {27, 29}, {28, 28}, {29, 29}};
    for (const auto& c : cases) {
        fillQueue(*fx, c.queued);
        fx->detector.queueNote(38, 100);
        EXPECT_EQ(fx->detector.eventCount, c.after) << "queued " << c.queued;
        // The diagnostic pair meets whatever the note left behind, so it too is tried at a full or
        // nearly full queue.
        fx->detector.queueDiagnostic(10, 50, 0);
        EXPECT_LE(fx->detector.eventCount, kMaxQueuedEvents);
    }
    fx->detector.eventCount = 0;
}

TEST(MidiQueue, NotePairRecords) {
    FakeHost host;
    auto fx = host.makeEffect();
    fx->detector.blockPos = 7;
    fx->detector.queueNote(38, 100);
    ASSERT_EQ(fx->detector.eventCount, 2);
    const VstMidiEvent& on = fx->detector.midiEvents[0];
    const VstMidiEvent& off = fx->detector.midiEvents[1];
    EXPECT_EQ(on.type, kVstMidiType);
    EXPECT_EQ(on.byteSize, 32);
    EXPECT_EQ(on.deltaFrames, 7);
    // The note-off lies 50 ms after the note-on: 50 x 44.1 = 2205 samples, counted from the same
    // block position 7.
    EXPECT_EQ(off.deltaFrames, 2205 + 7);
    EXPECT_EQ(u8(on.midiData[0]), 0x90);
    EXPECT_EQ(u8(off.midiData[0]), 0x80);
    for (const auto* e : {&on, &off}) {
        EXPECT_EQ(e->midiData[1], 38);
        EXPECT_EQ(e->midiData[2], 100);
        EXPECT_EQ(e->midiData[3], 0);
        // The OR is zero only if every one of these fields is zero.
        EXPECT_EQ(e->flags | e->noteLength | e->noteOffset, 0);
        EXPECT_EQ(e->detune | e->noteOffVelocity | e->reserved1 | e->reserved2, 0);
    }
    fx->detector.eventCount = 0;
}

TEST(MidiQueue, NoteOffTimeIsTruncatedInDouble) {
    FakeHost host;
    host.sampleRateAnswer = 44101;  // 44.101 samples per ms: 2205.05 + pos
    auto fx = host.makeEffect();
    fx->detector.blockPos = 3;
    fx->detector.queueNote(38, 1);
    // 50 x 44.101 + 3 = 2208.05, and the fraction is dropped.
    EXPECT_EQ(fx->detector.midiEvents[1].deltaFrames, 2208);
    fx->detector.eventCount = 0;
}

// Both numbers are cut to their low byte. A value byte of 0 to 2, or above 127, becomes velocity
// 2, while the extra byte is kept whole: 300 gives 44, -200 gives 56, 150 gives 2, and an extra of
// -20 gives 236.
TEST(MidiQueue, DiagnosticByteRules) {
    FakeHost host;
    auto fx = host.makeEffect();
    struct Case {
        int32_t value, extra;
        int velocity, offVelocity;
    } cases[] = {
        {0, 0, 2, 0},     {1, 7, 2, 7},       {2, 255, 2, 255},  {127, 256, 127, 0}, {128, -20, 2, 236},
        {150, 300, 2, 44}, {-1, -1, 2, 255},  {258, 0, 2, 0},    {300, 0, 44, 0},     {-200, 0, 56, 0},
    };
    for (const auto& c : cases) {
        // Starting from empty puts each pair in slots 0 and 1, where the loop below looks.
        fx->detector.eventCount = 0;
        fx->detector.queueDiagnostic(23, c.value, c.extra);
        ASSERT_EQ(fx->detector.eventCount, 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(fx->detector.midiEvents[i].midiData[1], 23);
            EXPECT_EQ(u8(fx->detector.midiEvents[i].midiData[2]), c.velocity) << "value " << c.value;
            EXPECT_EQ(u8(fx->detector.midiEvents[i].noteOffVelocity), c.offVelocity) << "extra " << c.extra;
        }
    }
    fx->detector.eventCount = 0;
}

TEST(MidiQueue, LampsFollowTheNoteNumbers) {
    FakeHost host;
    auto fx = makeEditedEffect(host);
    auto& lamps = fx->recorder->calls;

    lamps.clear();
    fx->detector.queueNote(38, 127);
    fx->deliverEvents();
    EXPECT_EQ(lamps, (std::vector<std::pair<VstInt32, float>>{{kGuiHit, 1.0f}}));

    lamps.clear();
    fx->detector.queueNote(37, 64);
    fx->deliverEvents();
    EXPECT_EQ(lamps, (std::vector<std::pair<VstInt32, float>>{{kGuiSS, 64.0f / 127.0f}}));

    // Equal notes light both, side-stick first.
    fx->setParameter(kSsNote, 38.0f / 127.0f);
    // Cleared after the parameter change, so that only what the stroke lights is compared.
    lamps.clear();
    fx->detector.queueNote(38, 10);
    fx->deliverEvents();
    EXPECT_EQ(lamps, (std::vector<std::pair<VstInt32, float>>{{kGuiSS, 10.0f / 127.0f}, {kGuiHit, 10.0f / 127.0f}}));

    // Diagnostics and dropped pairs light nothing.
    lamps.clear();
    // Note 38 now matches both lamps, so the number alone would light them; a diagnostic must not.
    fx->detector.queueDiagnostic(38, 50, 0);
    fx->deliverEvents();
    // One free slot is too few for a pair, so the next note is dropped.
    fx->detector.eventCount = 28;
    fx->detector.queueNote(38, 100);
    fx->deliverEvents();
    EXPECT_TRUE(lamps.empty());
    fx->detector.eventCount = 0;
}

TEST(MidiQueue, EachSampleWithEventsIsOneHostCallAndEmptiesTheQueue) {
    FakeHost host;
    auto fx = host.makeEffect();
    fx->detector.queueNote(38, 90);
    fx->detector.queueDiagnostic(10, 40, 0);
    host.process(*fx, nullptr, nullptr, 64);
    // The count is zero although the note-offs are still to come: waiting ones are not counted
    // here.
    EXPECT_EQ(fx->detector.eventCount, 0);
    ASSERT_EQ(host.sendCalls(), 1);
    ASSERT_EQ(host.events().size(), 2u);  // both note-ons; the note-offs lie past the block
    EXPECT_EQ(host.events()[0].midi.midiData[1], 38);
    EXPECT_EQ(host.events()[1].midi.midiData[1], 10);

    // Quiet samples call nothing.
    host.clear();
    // This block ends at sample 128, well before the note-offs at 2205, so it has nothing to send.
    host.process(*fx, nullptr, nullptr, 64);
    EXPECT_EQ(host.sendCalls(), 0);
}

TEST(MidiQueue, WithoutHostCallbackTheQueueIsEmptiedAnyway) {
    AGain fx(nullptr);
    fx.detector.queueNote(38, 90);
    float in[4] = {}, out0[4], out1[4];
    float* ins[2] = {in, in};
    float* outs[2] = {out0, out1};
    fx.processReplacing(ins, outs, 4);
    EXPECT_EQ(fx.detector.eventCount, 0);
}

TEST(MidiQueue, EmptyBlockKeepsTheQueue) {
    FakeHost host;
    auto fx = host.makeEffect();
    fx->detector.queueNote(38, 90);
    // With no samples there is no point at which to hand anything over, so the pair waits for the
    // next block that has some.
    host.process(*fx, nullptr, nullptr, 0);
    EXPECT_EQ(fx->detector.eventCount, 2);
    EXPECT_EQ(host.sendCalls(), 0);
    host.process(*fx, nullptr, nullptr, 16);
    EXPECT_EQ(host.sendCalls(), 1);
}
