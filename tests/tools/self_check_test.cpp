// The demo's self-check on a hand-made set of strokes and notes.
#include <gtest/gtest.h>

#include "tools/render/self_check.h"

using namespace render;

namespace {

Note note(int64_t pluginOn, int64_t on, StrokeClass kind, uint8_t velocity) {
    Note n;
    n.pluginOn = pluginOn;
    n.on = on;
    n.kind = kind;
    n.velocity = velocity;
    return n;
}

}  // namespace

TEST(SelfCheckTest, CountsMatchesClassesOrderAndOffsets) {
    const double rate = 1000.0;  // one sample per millisecond keeps the numbers readable
    const std::vector<KnownStroke> strokes = {
        {100, StrokeClass::Hit, 0.5f, false},       {400, StrokeClass::Hit, 0.2f, false},
        {700, StrokeClass::SideStick, 0.3f, false}, {1000, StrokeClass::Hit, 0.4f, false},
        {1300, StrokeClass::Hit, 0.1f, false},  // missed
    };
    const NoteList notes = {
        note(104, 100, StrokeClass::Hit, 100), note(405, 401, StrokeClass::Hit, 60),
        note(703, 700, StrokeClass::Hit, 90),   // wrong class
        note(1010, 1002, StrokeClass::Hit, 50),  // louder than the 0.2 stroke but softer: out of order
        note(1150, 1150, StrokeClass::SideStick, 70),  // extra: no stroke within the window
        note(1160, 1160, StrokeClass::Other, 10),      // not counted at all
    };
    const SelfCheck c = checkAgainstStrokes(notes, strokes, rate, 60.0);
    EXPECT_EQ(c.strokes, 5);
    EXPECT_EQ(c.matched, 4);
    EXPECT_EQ(c.missed, 1);
    EXPECT_EQ(c.extra, 1);
    EXPECT_EQ(c.classRight, 3);
    EXPECT_EQ(c.hits, 3);
    EXPECT_EQ(c.hitsRight, 3);
    EXPECT_EQ(c.sideSticks, 1);
    EXPECT_EQ(c.sideSticksRight, 0);
    // Hit pairs (levels 0.5, 0.2, 0.4 -> velocities 100, 60, 50): (0.5,0.2) and
    // (0.5,0.4) in order, (0.2,0.4) not.
    EXPECT_EQ(c.pairs, 3);
    EXPECT_EQ(c.orderedPairs, 2);
    // Offsets |plug-in - onset| 4, 5, 3, 10 and |written - onset| 0, 1, 0, 2.
    EXPECT_DOUBLE_EQ(c.plugin.medianMs, 4.5);
    EXPECT_DOUBLE_EQ(c.plugin.p95Ms, 10.0);
    EXPECT_DOUBLE_EQ(c.aligned.medianMs, 0.5);
    EXPECT_DOUBLE_EQ(c.aligned.p95Ms, 2.0);
}

TEST(SelfCheckTest, MatchesByTheWrittenTimeNotTooEarly) {
    const std::vector<KnownStroke> strokes = {{100, StrokeClass::Hit, 0.5f, false}, {500, StrokeClass::Hit, 0.5f, false}};
    // A note the refinement added (no plug-in time) at 98 ms matches; a note at
    // 489 ms is more than 10 ms early for the stroke at 500.
    const SelfCheck c = checkAgainstStrokes({note(-1, 98, StrokeClass::Hit, 100), note(489, 489, StrokeClass::Hit, 90)},
                                            strokes, 1000.0, 60.0);
    EXPECT_EQ(c.matched, 1);
    EXPECT_EQ(c.extra, 1);
    EXPECT_EQ(c.plugin.count, 0);
    EXPECT_DOUBLE_EQ(c.aligned.medianMs, 2.0);
}

TEST(SelfCheckTest, PercentilesOfFewValues) {
    EXPECT_EQ(offsetStats({}).count, 0);
    const OffsetStats one = offsetStats({2.0});
    EXPECT_DOUBLE_EQ(one.medianMs, 2.0);
    EXPECT_DOUBLE_EQ(one.p95Ms, 2.0);
    std::vector<double> twenty;
    for (int i = 1; i <= 20; ++i) twenty.push_back(i);
    EXPECT_DOUBLE_EQ(offsetStats(twenty).p95Ms, 19.0);
    EXPECT_DOUBLE_EQ(offsetStats(twenty).medianMs, 10.5);
}
