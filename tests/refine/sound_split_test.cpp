// The take's strokes split in two by their sound: the larger group is the
// hits, and a split is only known where the two groups lie clearly apart and
// each holds enough strokes; the oldest strokes make way for new ones.
#include <gtest/gtest.h>

#include "refine/sound_split.h"

namespace {

// A stroke heard long enough, rising clearly over what came before.
StrokeSound stroke(double brightnessHz, double lowShare, float lowDb, float midDb, float highDb) {
    StrokeSound k;
    k.brightnessHz = brightnessHz;
    k.lowShare = lowShare;
    k.lowRiseDb = 30.0f;
    k.sustain.known = true;
    k.sustain.lowDb = lowDb;
    k.sustain.midDb = midDb;
    k.sustain.highDb = highDb;
    return k;
}

// A dead head struck with a bright stick, and a dark cross-stick whose shell
// dies fast: neither leaves the wires buzzing. `soft` spreads one sound as
// soft and hard strokes of it do.
StrokeSound brightDeadHit(double soft) { return stroke(5200.0 - 600.0 * soft, 0.30 + 0.05 * soft, -20.0f - soft, -27.0f, -27.0f); }
StrokeSound darkKnock(double soft) { return stroke(1900.0 + 200.0 * soft, 0.82 - 0.04 * soft, -28.0f, -25.0f - soft, -23.0f); }

struct SplitCase {
    const char* name;
    int hits, knocks;
    bool known;
    bool likeSized;  // two sounds, but neither group clearly the larger
    bool oneSound;   // enough strokes, all alike
};

class SoundSplitCases : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SoundSplitCases, TheLargerGroupIsTheHits) {
    const SplitCase& tc = GetParam();
    RefineConstants c;
    c.oneSoundLeast = 16.0;
    SoundSplit split(64);
    for (int i = 0; i < tc.hits + tc.knocks; ++i) {
        const double soft = (i % 5) / 4.0;
        // Knocks spread among the hits, as a groove plays them.
        const bool knock = (i * tc.knocks) % (tc.hits + tc.knocks) < tc.knocks;
        split.add(knock ? darkKnock(soft) : brightDeadHit(soft), c);
    }
    const TakeSounds sounds = split.split(c);
    const KitSounds& kit = sounds.majority;
    EXPECT_EQ(kit.known, tc.known);
    EXPECT_EQ(sounds.likeSized, tc.likeSized);
    EXPECT_EQ(sounds.oneSound, tc.oneSound);
    const Sound hit = soundOf(brightDeadHit(0.5), c), knock = soundOf(darkKnock(0.5), c);
    // The one sound is the hits'; a rare knock among them lies far from it.
    if (sounds.oneSound) {
        EXPECT_LE(distance(hit, sounds.middle), c.splitApart);
        if (tc.knocks > 0) {
            EXPECT_GT(distance(knock, sounds.middle), c.splitApart);
        }
    }
    if (!kit.known) return;
    EXPECT_LT(distance(hit, kit.hit), distance(hit, kit.sideStick));
    EXPECT_LT(distance(knock, kit.sideStick), distance(knock, kit.hit));
}

INSTANTIATE_TEST_SUITE_P(Takes, SoundSplitCases,
                         ::testing::Values(SplitCase{"hits_soft_and_hard_are_one_sound", 20, 0, false, false, true},
                                           SplitCase{"too_few_strokes_to_tell", 10, 0, false, false, false},
                                           SplitCase{"a_groove_with_knocks", 16, 4, true, false, false},
                                           SplitCase{"two_knocks_are_too_few", 18, 2, false, false, true},
                                           SplitCase{"as_many_knocks_as_hits", 10, 8, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoundSplit, StrokesOnARingingHeadOrWithoutAnAttackTellNothing) {
    const RefineConstants c;
    SoundSplit split(16);
    StrokeSound ringing = darkKnock(0.0);
    ringing.lowRiseDb = 0.0f;
    StrokeSound noAttack = darkKnock(0.0);
    noAttack.brightnessHz = 0.0;
    split.add(ringing, c);
    split.add(noAttack, c);
    EXPECT_EQ(split.size(), 0u);
}

TEST(SoundSplit, KeepsTheLatestStrokesWhenFull) {
    // The knocks came first and have been pushed out by the hits after them.
    const RefineConstants c;
    SoundSplit split(12);
    for (int i = 0; i < 6; ++i) split.add(darkKnock(0.0), c);
    for (int i = 0; i < 12; ++i) split.add(brightDeadHit((i % 5) / 4.0), c);
    EXPECT_EQ(split.size(), 12u);
    EXPECT_FALSE(split.split(c).majority.known);
}

TEST(SoundSplit, WireSplitWantsTheSideSticksWiresSilent) {
    // Hits whose wires buzz and side-sticks that leave them silent split by
    // the wires; two sounds that both leave the wires silent do not.
    const RefineConstants c;
    SoundSplit wired(32), quiet(32);
    for (int i = 0; i < 12; ++i) {
        const double soft = (i % 5) / 4.0;
        wired.add(i % 3 == 2 ? stroke(4800.0, 0.16, -10.0f, -14.0f, -16.0f) : stroke(1300.0 + 100.0 * soft, 0.8, -7.0f, -10.0f, -1.0f), c);
        quiet.add(i % 3 == 2 ? darkKnock(soft) : brightDeadHit(soft), c);
    }
    const KitSounds w = wired.wireSplit(c);
    ASSERT_TRUE(w.known);
    EXPECT_GT(w.hit[3], w.sideStick[3]);
    EXPECT_FALSE(quiet.wireSplit(c).known);
}

}  // namespace
