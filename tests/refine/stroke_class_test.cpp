// The class where only the take's own sounds tell: a take of one sound gives
// its strokes one class, the one most of its attacks say, and leaves a stroke
// unlike that sound to its own attack; a take whose wires tell nothing gives
// its strokes the class of the nearer of its two sounds, hits the larger group.
#include <gtest/gtest.h>

#include "refine/stroke_class.h"

namespace {

// A bright click with little in the low band, and the high band gone 20 ms
// on: by its attack alone a side-stick. A dull one with the head ringing on:
// a hit.
StrokeSound brightClick() {
    StrokeSound k;
    k.brightnessHz = 5200.0;
    k.lowShare = 0.3;
    k.lowRiseDb = 30.0f;
    k.sustain = {true, -20.0f, -27.0f, -27.0f};
    return k;
}

StrokeSound dullHit() {
    StrokeSound k = brightClick();
    k.brightnessHz = 1200.0;
    k.lowShare = 0.85;
    k.sustain = {true, -6.0f, -8.0f, -3.0f};
    return k;
}

TEST(StrokeClass, OneSoundTakesTheClassMostOfItsAttacksSay) {
    const RefineConstants c;
    AttackVotes votes;
    for (int i = 0; i < 5; ++i) votes.add(dullHit(), false, c);
    for (int i = 0; i < 2; ++i) votes.add(brightClick(), false, c);
    EXPECT_FALSE(votes.mostSideSticks());

    ClassContext x;
    x.trustPluginClass = false;
    EXPECT_TRUE(classifyStroke(brightClick(), x, c));  // alone, by its attack
    x.oneSound = true;
    x.oneSoundSideStick = votes.mostSideSticks();
    x.takeMiddle = soundOf(brightClick(), c);
    EXPECT_FALSE(classifyStroke(brightClick(), x, c));  // the take's one sound: its class
    x.takeMiddle = soundOf(dullHit(), c);
    EXPECT_TRUE(classifyStroke(brightClick(), x, c));  // unlike the take's sound: its own attack
}

TEST(StrokeClass, WiresOffTheNearerOfTheTakesTwoSoundsDecides) {
    const RefineConstants c;
    ClassContext x;
    x.trustPluginClass = false;
    x.wiresOff = true;
    // The bright clicks are most of the take: its hits.
    x.majority = {true, soundOf(dullHit(), c), soundOf(brightClick(), c)};
    EXPECT_FALSE(classifyStroke(brightClick(), x, c));
    EXPECT_TRUE(classifyStroke(dullHit(), x, c));
    // Without a clear majority nothing says which is the head: every stroke a hit.
    x.majority.known = false;
    EXPECT_FALSE(classifyStroke(dullHit(), x, c));
    EXPECT_FALSE(classifyStroke(brightClick(), x, c));
    // Two sounds in groups of a like size: the attack decides.
    x.majorityLikeSized = true;
    EXPECT_TRUE(classifyStroke(brightClick(), x, c));
    EXPECT_FALSE(classifyStroke(dullHit(), x, c));
}

TEST(StrokeClass, WiresOnTheMajorityDecidesWhereTheGroupsWiresDiffer) {
    // A click followed by a swell that holds the upper bands up longer than
    // the head's wires do: by the wires a hit, but most of the take's strokes
    // are the other sound. The groups' wires differ, so they are the kit's
    // two sounds, and the larger is the hits'.
    const RefineConstants c;
    StrokeSound swellingClick = brightClick();
    swellingClick.brightnessHz = 2800.0;
    swellingClick.sustain = {true, 2.0f, 3.5f, -2.0f};
    StrokeSound hit = dullHit();
    hit.sustain = {true, -9.0f, -10.0f, -6.0f};
    ClassContext x;
    x.trustPluginClass = false;
    x.wiresOn = true;
    x.majority = {true, soundOf(swellingClick, c), soundOf(hit, c)};
    EXPECT_TRUE(classifyStroke(swellingClick, x, c));
    EXPECT_FALSE(classifyStroke(hit, x, c));
    // Groups whose wires carry alike (accents and ghost notes of one sound)
    // are no two sounds: the wires and the attack decide as without them.
    StrokeSound ghost = hit;
    ghost.brightnessHz = 3000.0;
    ghost.lowShare = 0.4;
    x.majority = {true, soundOf(ghost, c), soundOf(hit, c)};
    EXPECT_FALSE(classifyStroke(ghost, x, c));
}

// A calibration section's side-sticks leave the wires silent because they
// are side-sticks: counted from a section, their silence tells nothing of the
// wires, while its hits' buzz still says they are on.
TEST(StrokeClass, SectionsSilentSideSticksDoNotTellTheWiresAreOff) {
    const RefineConstants c;
    StrokeSound buzzingHit = dullHit();
    buzzingHit.sustain = {true, -6.0f, -3.0f, -2.0f};
    struct Case {
        const char* what;
        bool fromSection;
        int clicks, hits;
        bool wiresOff, wiresOn;
    };
    for (const Case t : {Case{"the take's own clicks", false, 8, 0, true, false},
                         Case{"a section's clicks", true, 8, 0, false, false},
                         Case{"a section's clicks and buzzing hits", true, 8, 3, false, true}}) {
        SCOPED_TRACE(t.what);
        TakeWires wires;
        for (int i = 0; i < t.clicks; ++i) {
            if (t.fromSection) wires.addFromSection(brightClick(), c);
            else wires.add(brightClick(), c);
        }
        for (int i = 0; i < t.hits; ++i) wires.addFromSection(buzzingHit, c);
        EXPECT_EQ(wires.wiresOff(c), t.wiresOff);
        EXPECT_EQ(wires.wiresOn(c), t.wiresOn);
    }
}

}  // namespace
