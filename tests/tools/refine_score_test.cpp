// The corpus scorer: the matching window, one note per stroke, double
// triggers, class accuracy, velocity order and latency.
#include <gtest/gtest.h>

#include "tools/corpus/score.h"

namespace {

constexpr int kRate = 1000;  // one sample per millisecond keeps the cases readable

TruthStroke stroke(long ms, StrokeClass c = StrokeClass::hit, double level = 0.5) { return {ms, c, level}; }
ScoredNote note(long ms, StrokeClass c = StrokeClass::hit, int velocity = 64) { return {ms, c, velocity}; }

TEST(RefineScore, NoteMatchesFromTenMillisecondsEarlyToSixtyLate) {
    struct Case {
        long offset;
        bool matches;
    } cases[] = {{-11, false}, {-10, true}, {0, true}, {60, true}, {61, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        const ScoreCounts s = scoreTake({stroke(1000)}, {note(1000 + c.offset)}, kRate);
        EXPECT_EQ(s.matched, c.matches ? 1 : 0);
        EXPECT_EQ(s.misses(), c.matches ? 0 : 1);
    }
}

TEST(RefineScore, EachNoteAndStrokeMatchOnceClosestFirst) {
    // A flam: grace note at 1000, main stroke 25 ms later; one note on the
    // main stroke matches it, not the grace note.
    ScoreCounts s = scoreTake({stroke(1000), stroke(1025)}, {note(1025)}, kRate);
    EXPECT_EQ(s.matched, 1);
    ASSERT_EQ(s.latenciesMs.size(), 1u);
    EXPECT_EQ(s.latenciesMs[0], 0.0);
    // Two notes for one stroke: one match and a double trigger.
    s = scoreTake({stroke(1000), stroke(2000)}, {note(1000), note(1040), note(2000)}, kRate);
    EXPECT_EQ(s.matched, 2);
    EXPECT_EQ(s.doubleTriggers, 1);
    EXPECT_DOUBLE_EQ(s.precision(), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(s.recall(), 1.0);
    EXPECT_DOUBLE_EQ(s.f(), 0.8);
    // A note far from any stroke is false but not a double trigger.
    s = scoreTake({stroke(1000)}, {note(1000), note(1500)}, kRate);
    EXPECT_EQ(s.doubleTriggers, 0);
    EXPECT_EQ(s.notes - s.matched, 1);
}

TEST(RefineScore, ClassVelocityOrderAndLatency) {
    std::vector<TruthStroke> truth;
    std::vector<ScoredNote> notes;
    for (int i = 0; i < 6; ++i) {
        truth.push_back(stroke(1000 * (i + 1), StrokeClass::hit, 0.1 * (i + 1)));
        // Velocities rise with the level except one swapped pair; latencies 0..5 ms.
        const int v = (i == 2 ? 40 : i == 3 ? 30 : 10 * (i + 1));
        notes.push_back(note(1000 * (i + 1) + i, i == 5 ? StrokeClass::sideStick : StrokeClass::hit, v));
    }
    const ScoreCounts s = scoreTake(truth, notes, kRate);
    EXPECT_EQ(s.matched, 6);
    EXPECT_DOUBLE_EQ(s.classAccuracy(), 5.0 / 6.0);
    // d = (1, -1) on one pair: rho = 1 - 6 * 2 / (6 * 35).
    EXPECT_NEAR(s.spearman(), 1.0 - 12.0 / 210.0, 1e-12);
    EXPECT_DOUBLE_EQ(s.latencyMedianMs(), 2.5);
    EXPECT_NEAR(s.latencyP95Ms(), 4.75, 1e-12);
}

TEST(RefineScore, SpearmanGivesTiesTheirMeanRank) {
    EXPECT_DOUBLE_EQ(spearmanRank({1, 2, 3, 4}, {10, 20, 30, 40}), 1.0);
    EXPECT_DOUBLE_EQ(spearmanRank({1, 2, 3, 4}, {40, 30, 20, 10}), -1.0);
    EXPECT_NEAR(spearmanRank({1, 2, 3, 4}, {127, 127, 127, 127}), 0.0, 1e-12);  // a clipped take: no order
    EXPECT_NEAR(spearmanRank({1, 2, 3}, {1, 1, 2}), 0.8660254037844386, 1e-12);
}

TEST(RefineScore, PoolingAddsCounts) {
    ScoreCounts a = scoreTake({stroke(1000)}, {note(1000)}, kRate);
    const ScoreCounts b = scoreTake({stroke(1000), stroke(2000)}, {note(1005)}, kRate);
    a.add(b);
    EXPECT_EQ(a.strokes, 3);
    EXPECT_EQ(a.matched, 2);
    EXPECT_EQ(a.latenciesMs.size(), 2u);
}

}  // namespace
