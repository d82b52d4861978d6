// Pairing the plug-in's events into notes.
#include <gtest/gtest.h>

#include "tools/render/notes_from_events.h"

using namespace render;

namespace {

// Feeds hand-made captures to notesFromEvents and checks which events join into one note, where
// the note ends and which kind it gets. midi() builds an event from its sample and raw MIDI bytes;
// the status byte holds the message in its upper half and the channel in its lower. The two
// numbers passed after the capture are the hit note and the side-stick note.
host::CapturedEvent midi(int64_t sample, uint8_t status, uint8_t data1, uint8_t data2, uint8_t reserved1 = 0) {
    host::CapturedEvent e;
    e.sample = sample;
    e.type = 1;
    e.status = status;
    e.data1 = data1;
    e.data2 = data2;
    e.reserved1 = reserved1;
    return e;
}

}  // namespace

TEST(NotesFromEvents, PairsInListOrderAndSortsByKind) {
    host::Capture c;
    // Two overlapping hits of one note (each pair handed over together), a
    // side-stick, a diagnostic pair, and passed-through input.
    c.events = {midi(100, 0x90, 38, 90), midi(2305, 0x80, 38, 90), midi(1000, 0x90, 38, 60),
                midi(3205, 0x80, 38, 60), midi(1500, 0x90, 37, 40), midi(3705, 0x80, 37, 40),
                midi(1600, 0x90, 10, 55), midi(3805, 0x80, 10, 55), midi(1700, 0x90, 38, 127, 99),
                midi(1800, 0x80, 38, 0, 99)};
    // Ten events give four notes, as the pair marked 99 is left out. The off at 2305 ends the hit
    // from 100, although another 38 starts at 1000, because that one stands later in the list.
    const NoteList notes = notesFromEvents(c, 38, 37);
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[0].pluginOn, 100);
    EXPECT_EQ(notes[0].pluginOff, 2305);
    EXPECT_EQ(notes[0].velocity, 90);
    EXPECT_EQ(notes[0].kind, StrokeClass::Hit);
    EXPECT_EQ(notes[1].pluginOn, 1000);
    EXPECT_EQ(notes[1].pluginOff, 3205);
    EXPECT_EQ(notes[2].kind, StrokeClass::SideStick);
    EXPECT_EQ(notes[3].note, 10);
    EXPECT_EQ(notes[3].kind, StrokeClass::Other);
    for (const Note& n : notes) {
        EXPECT_EQ(n.on, n.pluginOn);
        EXPECT_EQ(n.off, n.pluginOff);
        // The decision lies one sample before the note-on: 99 for the first note.
        EXPECT_EQ(n.decisionSample(), n.pluginOn - 1);
    }
}

TEST(NotesFromEvents, VelocityZeroEndsANoteAndLoneNoteOnsEndAtTheLastEvent) {
    host::Capture c;
    c.events = {midi(10, 0x91, 40, 100), midi(20, 0x91, 40, 0), midi(30, 0x90, 41, 100), midi(500, 0xB0, 7, 100),
                midi(40, 0x80, 99, 0)};
    const NoteList notes = notesFromEvents(c, 40, -1);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].channel, 1);
    EXPECT_EQ(notes[0].pluginOff, 20);
    EXPECT_EQ(notes[1].note, 41);
    // Note 41 has no off, so it ends at the greatest sample in the capture, the controller's 500,
    // and not at the list's final entry, which is at 40. That entry, an off for 99, ends nothing
    // and makes no note.
    EXPECT_EQ(notes[1].pluginOff, 500);
    EXPECT_EQ(notes[1].kind, StrokeClass::Other);
}

TEST(NotesFromEvents, EqualNoteNumbersCountAsHits) {
    host::Capture c;
    c.events = {midi(10, 0x90, 38, 100), midi(20, 0x80, 38, 100)};
    EXPECT_EQ(notesFromEvents(c, 38, 38).at(0).kind, StrokeClass::Hit);
}
