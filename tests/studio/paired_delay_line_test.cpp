// The delay line near full: a note-on is kept only with room for its
// note-off, which is then always kept; a dropped note-on's note-off is dropped.
#include <gtest/gtest.h>

#include "support/midi_event.h"
#include "studio/paired_delay_line.h"

namespace {

// A line with `free` places left, filled with controller changes.
void fillLeaving(PairedDelayLine& line, int free) {
    for (int i = 0; line.size() < PairedDelayLine::kCapacity - free; ++i) ASSERT_TRUE(line.hold(midiEvent(0xB0, 1, i & 0x7F), 1000));
}

}  // namespace

TEST(PairedDelayLine, APairIsKeptWholeOrNotAtAll) {
    PairedDelayLine line;
    fillLeaving(line, 1);
    EXPECT_FALSE(line.holdPair(midiEvent(0x90, 38, 90), 2000, midiEvent(0x80, 38, 90), 4000));
    EXPECT_EQ(line.size(), PairedDelayLine::kCapacity - 1);
    EXPECT_TRUE(line.hold(midiEvent(0xB0, 7, 1), 2000));  // the last place still takes a single event
    EXPECT_EQ(line.size(), PairedDelayLine::kCapacity);
}

TEST(PairedDelayLine, ANoteOnKeepsRoomForItsNoteOff) {
    struct Case {
        const char* what;
        unsigned char on, off;  // the note-off as note-off or as note-on of velocity 0
        int offVelocity;
    };
    for (const Case c : {Case{"note-off", 0x90, 0x80, 64}, Case{"velocity 0", 0x93, 0x93, 0}}) {
        SCOPED_TRACE(c.what);
        PairedDelayLine line;
        fillLeaving(line, 2);
        EXPECT_TRUE(line.hold(midiEvent(c.on, 60, 100), 2000));
        EXPECT_EQ(line.owed(), 1);
        EXPECT_FALSE(line.hold(midiEvent(0xB0, 7, 1), 2000));     // the last place is the note-off's
        EXPECT_FALSE(line.hold(midiEvent(c.on, 61, 100), 2000));  // no room for a second note and its end
        EXPECT_TRUE(line.hold(midiEvent(c.off, 60, c.offVelocity), 3000));
        EXPECT_EQ(line.owed(), 0);
        EXPECT_EQ(line.size(), PairedDelayLine::kCapacity);
        // Note 61 was dropped: so is its end, even once there is room again.
        VstMidiEvent out[PairedDelayLine::kCapacity];
        line.startBlock(0, 4096);
        EXPECT_EQ(line.takeDue(4095, 0, out), PairedDelayLine::kCapacity);
        EXPECT_FALSE(line.hold(midiEvent(c.off, 61, c.offVelocity), 5000));
        EXPECT_EQ(line.size(), 0);
        // A note-off that ends nothing known still goes out where there is room.
        EXPECT_TRUE(line.hold(midiEvent(c.off, 61, c.offVelocity), 5000));
    }
}

// Two notes of one number: each note-off ends one of those kept.
TEST(PairedDelayLine, RepeatedNotesAreCountedPerChannelAndNote) {
    PairedDelayLine line;
    EXPECT_TRUE(line.hold(midiEvent(0x90, 40, 100), 10));
    EXPECT_TRUE(line.hold(midiEvent(0x91, 40, 100), 11));  // another channel
    EXPECT_TRUE(line.hold(midiEvent(0x90, 40, 100), 12));
    EXPECT_EQ(line.owed(), 3);
    EXPECT_TRUE(line.hold(midiEvent(0x80, 40, 0), 20));
    EXPECT_TRUE(line.hold(midiEvent(0x80, 40, 0), 21));
    EXPECT_EQ(line.owed(), 1);
    EXPECT_TRUE(line.hold(midiEvent(0x81, 40, 0), 22));
    EXPECT_EQ(line.owed(), 0);
    EXPECT_EQ(line.size(), 6);
}

// Notes that never end keep at most half the line: the rest still flows.
TEST(PairedDelayLine, UnendedNotesKeepAtMostHalfTheLine) {
    PairedDelayLine line;
    int kept = 0;
    for (int i = 0; i < PairedDelayLine::kCapacity; ++i) kept += line.hold(midiEvent(0x90, i % 128, 100), 10 + i);
    EXPECT_EQ(kept, PairedDelayLine::kMostOwed);
    EXPECT_EQ(line.owed(), PairedDelayLine::kMostOwed);
    VstMidiEvent out[PairedDelayLine::kCapacity];
    line.startBlock(0, 4096);
    EXPECT_EQ(line.takeDue(4095, 0, out), kept);
    // With the note-ons gone out, their room is still kept for their ends.
    EXPECT_TRUE(line.holdPair(midiEvent(0x90, 38, 90), 5000, midiEvent(0x80, 38, 90), 7000));
    EXPECT_FALSE(line.hold(midiEvent(0x90, 39, 90), 5001));
    EXPECT_TRUE(line.hold(midiEvent(0x80, 0, 0), 5002));
    EXPECT_EQ(line.owed(), PairedDelayLine::kMostOwed - 1);
}
