// The refinement's rules on small generated takes: ring dropped, soft stroke
// after a loud one kept, missed stroke added, side-stick told by its sound
// (its click, or the wire buzz a head hit leaves and a side-stick does not),
// the wires' echo and the kick's bleed dropped.
#include <gtest/gtest.h>

#include <algorithm>

#include "params/velocity_curve.h"
#include "tests/tools/refine_fixtures.h"
#include "tools/render/refine/refine.h"

using namespace refine_fixtures;

namespace {

// The plug-in decides a stroke a few milliseconds after its onset.
PluginNote decidedAfter(double onset, bool sideStick = false) { return {at(onset + 0.004), sideStick, 100}; }

std::vector<RefinedNote> refine(const Take& take, const std::vector<PluginNote>& notes, RefineReport* report = nullptr,
                                const RefineSettings& settings = {}) {
    return refineNotes(take.audio.data(), take.audio.size(), kRate, notes, settings, report);
}

// Within a millisecond of the true onset (a ghost note on a loud tail: two).
::testing::AssertionResult nearOnset(const RefinedNote& n, double onset, double toleranceMs = 1.0) {
    const long d = n.sample - at(onset);
    if (std::labs(d) <= at(toleranceMs / 1000.0)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "note at sample " << n.sample << ", onset at " << at(onset);
}

TEST(RefineRules, RingOfAStrokeIsDropped) {
    Take take(1.0);
    take.hit(0.2, 0.8);
    // The plug-in's note for the stroke, and two more where the ring swells
    // (a double trigger 40 ms on, another 90 ms on).
    RefineReport report;
    const auto out = refine(take, {decidedAfter(0.2), {at(0.240), false, 60}, {at(0.290), false, 40}}, &report);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(nearOnset(out[0], 0.2));
    EXPECT_EQ(out[0].origin, RefinedNote::Origin::kept);
    EXPECT_EQ(report.dropped, 2);
}

TEST(RefineRules, SoftStrokeAfterALoudOneIsKept) {
    // Ghost notes 20 dB under the accent, on its ringing tail, whether the
    // plug-in heard them (kept) or not (added).
    for (bool heard : {true, false}) {
        for (double gap : {0.080, 0.150, 0.300}) {
            SCOPED_TRACE(::testing::Message() << "gap " << gap << (heard ? ", heard" : ", not heard"));
            Take take(1.0);
            take.hit(0.2, 0.8, 11);
            take.hit(0.2 + gap, 0.08, 12);
            std::vector<PluginNote> notes = {decidedAfter(0.2)};
            if (heard) notes.push_back(decidedAfter(0.2 + gap));
            const auto out = refine(take, notes);
            ASSERT_EQ(out.size(), 2u);
            EXPECT_TRUE(nearOnset(out[0], 0.2));
            EXPECT_TRUE(nearOnset(out[1], 0.2 + gap, 2.0));
            EXPECT_EQ(out[1].origin, heard ? RefinedNote::Origin::kept : RefinedNote::Origin::added);
            EXPECT_LT(out[1].velocity, out[0].velocity);
        }
    }
}

TEST(RefineRules, FlamsFifteenMillisecondsApartAndMoreAreTwoStrokes) {
    // The grace note, soft, 15 to 40 ms before its main stroke; the plug-in
    // heard only the main stroke. On snares that ring briefly, with tight
    // wires, and long and deep.
    struct Voice {
        const char* name;
        void (Take::*stroke)(double, double, uint32_t);
    };
    for (const Voice& v : {Voice{"short ring", &Take::hit}, Voice{"tight wires", &Take::tightHit},
                           Voice{"deep and long", &Take::deepHit}}) {
        for (double gap : {0.015, 0.020, 0.030, 0.040}) {
            SCOPED_TRACE(::testing::Message() << v.name << ", " << gap * 1000 << " ms");
            Take take(1.0);
            (take.*v.stroke)(0.2, 0.2, 11);
            (take.*v.stroke)(0.2 + gap, 0.8, 12);
            const auto out = refine(take, {decidedAfter(0.2 + gap)});
            ASSERT_EQ(out.size(), 2u);
            EXPECT_TRUE(nearOnset(out[0], 0.2));
            EXPECT_TRUE(nearOnset(out[1], 0.2 + gap));
            EXPECT_EQ(out[0].origin, RefinedNote::Origin::added);
            EXPECT_LT(out[0].velocity, out[1].velocity);
        }
    }
}

TEST(RefineRules, MissedStrokeIsAddedWithThePluginsVelocityMapping) {
    Take take(1.2);
    take.hit(0.2, 0.6, 11);
    take.hit(0.7, 0.3, 12);
    RefineSettings s;
    s.hit = {20, 100, 0.3f};
    s.inputGain = 2.0f;
    RefineReport report;
    const auto out = refine(take, {decidedAfter(0.2)}, &report, s);  // the plug-in missed the second
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(nearOnset(out[1], 0.7));
    EXPECT_EQ(out[1].origin, RefinedNote::Origin::added);
    EXPECT_EQ(report.added, 1);
    // Its level is the stroke's peak, and its velocity that level through the
    // hit curve, with the input gain, exactly as the plug-in maps a hit.
    EXPECT_NEAR(out[1].level, take.peak(0.7, 0.715), 1e-6);
    EXPECT_EQ(out[1].velocity, mapVelocity(out[1].level * 2.0f, 20, 100, 0.3f));
    EXPECT_EQ(out[0].velocity, mapVelocity(out[0].level * 2.0f, 20, 100, 0.3f));
}

TEST(RefineRules, SideStickIsRecognisedByItsSound) {
    Take take(2.0);
    const double hits[] = {0.2, 1.0}, sticks[] = {0.6, 1.4};
    for (double t : hits) take.hit(t, 0.5);
    for (double t : sticks) take.sideStick(t, 0.4);
    // The plug-in calls them all hits.
    std::vector<PluginNote> notes;
    for (double t : {0.2, 0.6, 1.0, 1.4}) notes.push_back(decidedAfter(t));
    RefineSettings s;
    s.sideStick = {1, 127, 0.5f};
    s.ssGain = 1.5f;
    RefineReport report;
    const auto out = refine(take, notes, &report, s);
    ASSERT_EQ(out.size(), 4u);
    for (const RefinedNote& n : out) {
        const bool stick = std::any_of(std::begin(sticks), std::end(sticks), [&](double t) { return nearOnset(n, t); });
        EXPECT_EQ(n.sideStick, stick) << "note at " << n.sample / kRate << " s, brightness " << n.brightness;
        if (stick) {
            EXPECT_EQ(n.velocity, mapVelocity(n.level * 1.5f, 1, 127, 0.5f));
        }
    }
    EXPECT_EQ(report.reclassified, 2);

    // With side-sticks switched off the plug-in sends hits only, and so does the refinement.
    s.sideStickOn = false;
    for (const RefinedNote& n : refine(take, notes, nullptr, s)) EXPECT_FALSE(n.sideStick);
}

// The class of each note against where the fixture put its side-sticks.
void expectSideSticksAt(const std::vector<RefinedNote>& out, std::initializer_list<double> sticks) {
    for (const RefinedNote& n : out) {
        const bool stick = std::any_of(sticks.begin(), sticks.end(), [&](double t) { return nearOnset(n, t); });
        EXPECT_EQ(n.sideStick, stick) << "note at " << n.sample / kRate << " s, brightness " << n.brightness
                                      << " Hz, low share " << n.lowShare << ", after the attack: low "
                                      << n.sustain.lowDb << " dB, mid " << n.sustain.midDb << " dB, high "
                                      << n.sustain.highDb << " dB";
    }
}

// The plug-in's notes for strokes at these times, all on one class.
std::vector<PluginNote> notesAt(std::initializer_list<double> times, bool sideStick = false) {
    std::vector<PluginNote> notes;
    for (double t : times) notes.push_back(decidedAfter(t, sideStick));
    return notes;
}

TEST(RefineRules, DarkCrossStickIsToldByTheWiresItLeavesSilent) {
    // A woody cross-stick knocks as darkly as a head hit, and the plug-in
    // calls it a hit; but its knock rings on in the low band alone, where the
    // take's hits leave the wires buzzing.
    Take take(2.4);
    take.tightHit(0.2, 0.5);
    take.darkCrossStick(0.6, 0.4);
    take.tightHit(1.0, 0.5, 12);
    take.darkCrossStick(1.4, 0.3);
    take.tightHit(1.8, 0.4, 13);
    const auto out = refine(take, notesAt({0.2, 0.6, 1.0, 1.4, 1.8}));
    ASSERT_EQ(out.size(), 5u);
    expectSideSticksAt(out, {0.6, 1.4});
    const RefineConstants c;
    EXPECT_LT(out[1].brightness, c.hitBelowHz);  // its attack alone sounds like a hit's

    // With no stroke of the take buzzing (the wires off, or a muffled drum),
    // a stroke that leaves them silent tells nothing: the attack decides.
    Take off(2.4);
    off.hit(0.2, 0.5);
    off.darkCrossStick(0.6, 0.4);
    off.hit(1.0, 0.5, 12);
    off.darkCrossStick(1.4, 0.3);
    off.hit(1.8, 0.4, 13);
    const auto dull = refine(off, notesAt({0.2, 0.6, 1.0, 1.4, 1.8}));
    ASSERT_EQ(dull.size(), 5u);
    expectSideSticksAt(dull, {});
}

TEST(RefineRules, StrokeBehindAHiHatIsHeardFromItsBody) {
    // A hi-hat 6 ms before a cross-stick takes the stroke's onset; measured
    // from there the attack is the hi-hat's, and the head's band swells 20 to
    // 50 ms on far above it, which no stroke's own sound does. The class is
    // heard from where that band rises: the cross-stick's knock.
    Take take(2.4);
    take.tightHit(0.2, 0.5);
    take.hiHat(0.594, 0.3);
    take.darkCrossStick(0.6, 0.4);
    take.tightHit(1.0, 0.5, 12);
    take.tightHit(1.4, 0.4, 13);
    take.darkCrossStick(1.8, 0.4);
    const auto out = refine(take, notesAt({0.2, 0.6, 1.0, 1.4, 1.8}));
    ASSERT_EQ(out.size(), 5u);
    EXPECT_TRUE(nearOnset(out[1], 0.594));  // the onset stays where the sound began
    EXPECT_TRUE(out[1].sideStick);
    expectSideSticksAt({out[0], out[2], out[3], out[4]}, {1.8});
}

TEST(RefineRules, RimShotIsAHitByItsWireBuzzWhereSideSticksKnockDarkly) {
    // The rim's click makes the attack as bright as a side-stick's, and the
    // plug-in calls it one. In a take whose side-sticks are dark knocks, a
    // bright stroke is no side-stick of this drum: the wires buzzing on say
    // head hit.
    Take take(2.4);
    take.tightHit(0.2, 0.5);
    take.darkCrossStick(0.6, 0.4);
    take.rimShot(1.0, 0.3);
    take.darkCrossStick(1.4, 0.3);
    take.rimShot(1.8, 0.3, 12);
    std::vector<PluginNote> notes = notesAt({0.2, 0.6, 1.4});
    for (double t : {1.0, 1.8}) notes.push_back(decidedAfter(t, true));
    const auto out = refine(take, notes);
    ASSERT_EQ(out.size(), 5u);
    expectSideSticksAt(out, {0.6, 1.4});
    const RefineConstants c;
    EXPECT_GT(out[2].brightness, c.sideStickAboveHz);
    EXPECT_LT(out[2].lowShare, c.sideStickLowShare);

    // Where the take's side-sticks click brightly, a following sound can hold
    // the mid band up after a side-stick as well: the bright attack decides.
    Take clicks(2.0);
    clicks.tightHit(0.2, 0.5);
    clicks.sideStick(0.6, 0.4);
    clicks.rimShot(1.0, 0.3);
    clicks.tightHit(1.4, 0.4, 12);
    const auto bright =
        refine(clicks, {decidedAfter(0.2), decidedAfter(0.6, true), decidedAfter(1.0, true), decidedAfter(1.4)});
    ASSERT_EQ(bright.size(), 4u);
    expectSideSticksAt(bright, {0.6, 1.0});

    // A stroke that follows too soon leaves no time to hear the wires: the
    // attack's sound decides, and the plug-in's answer where it is ambiguous.
    Take roll(1.0);
    roll.rimShot(0.2, 0.3);
    roll.hit(0.220, 0.8, 12);
    const auto quick = refine(roll, {decidedAfter(0.2, true), decidedAfter(0.220)});
    ASSERT_EQ(quick.size(), 2u);
    EXPECT_FALSE(quick[0].sustain.known);
    EXPECT_TRUE(quick[0].sideStick);
}

TEST(RefineRules, WiresSlappingBackAreTheSameStrokeButAFlamIsTwo) {
    // The wires of a loud stroke swell again 17 ms after it; the plug-in
    // heard that as a second stroke.
    Take echo(1.0);
    echo.hit(0.2, 0.8);
    echo.wireSlap(0.217, 1.0);
    RefineReport report;
    auto out = refine(echo, {decidedAfter(0.2), decidedAfter(0.217)}, &report);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(nearOnset(out[0], 0.2));
    EXPECT_EQ(report.dropped, 1);

    // A flam: the grace note 20 ms before the main stroke, which strikes the
    // head again and is kept.
    Take flam(1.0);
    flam.hit(0.2, 0.25, 11);
    flam.hit(0.22, 0.8, 12);
    out = refine(flam, {decidedAfter(0.2), decidedAfter(0.22)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(nearOnset(out[0], 0.2));
    EXPECT_TRUE(nearOnset(out[1], 0.22, 2.0));
}

TEST(RefineRules, KickBleedIsDroppedButASoftStrokeOnALongRingIsKept) {
    // A deep snare that rings long, kick bleed between its strokes, and a soft
    // stroke 400 ms after a loud one, while the head still rings: that stroke
    // rises more below 150 Hz than in the ringing head's band, as the kick
    // does, but adds more energy in the head's band.
    Take take(3.0);
    take.deepHit(0.8, 0.8, 11);
    take.kick(1.3, 0.15);
    take.deepHit(1.6, 0.8, 12);
    take.hit(2.0, 0.1, 13);
    take.kick(2.4, 0.15);
    RefineReport report;
    const auto out = refine(take, {decidedAfter(0.8), decidedAfter(1.3), decidedAfter(1.6), decidedAfter(2.0), decidedAfter(2.4)}, &report);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(nearOnset(out[0], 0.8));
    EXPECT_TRUE(nearOnset(out[1], 1.6));
    EXPECT_TRUE(nearOnset(out[2], 2.0, 2.0));
    EXPECT_EQ(report.dropped, 2);
}

TEST(RefineRules, StrokeInAFastRunOnADeepRingingSnareIsKept) {
    // 60 ms after a loud stroke the head and wires still ring, and the next
    // stroke hardly rises above them in the head's bands; its blow's thud
    // below 120 Hz, where the ring has died, shows it.
    Take take(2.5);
    take.deepHit(0.5, 0.8, 11);
    take.deepHit(1.2, 0.8, 12);
    take.deepHit(1.26, 0.35, 13);
    const auto out = refine(take, {decidedAfter(0.5), decidedAfter(1.2), decidedAfter(1.26)});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(nearOnset(out[2], 1.26, 2.0));
    EXPECT_EQ(out[2].origin, RefinedNote::Origin::kept);
}

TEST(RefineRules, HighBandAfterTheAttackTellsTheClickFromTheWires) {
    // Attacks that sound neither clearly like a hit nor like a side-stick: a
    // soft hit with a hi-hat landing on it (bright), side-sticks with much of
    // the shell under the click. The plug-in, with Auto Input off, has both
    // wrong. 20 to 50 ms on, the click has left the 3-7 kHz band, while the
    // hit's wires still buzz there.
    Take take(2.4);
    take.tightHit(0.2, 0.5);
    take.snareHit(0.6, 0.1, 12, 1.5, 0.004, 0.090);
    take.hiHat(0.6, 0.15);
    take.sideStick(1.0, 0.4, 1.0);
    take.tightHit(1.4, 0.5, 13);
    take.sideStick(1.8, 0.3, 1.0);
    const auto notes = std::vector<PluginNote>{decidedAfter(0.2), decidedAfter(0.6, true), decidedAfter(1.0),
                                               decidedAfter(1.4), decidedAfter(1.8)};
    const auto out = refine(take, notes);
    ASSERT_EQ(out.size(), 5u);
    expectSideSticksAt(out, {1.0, 1.8});
    const RefineConstants c;
    EXPECT_GT(out[1].brightness, c.sideStickAboveHz);  // the hi-hat made it bright
    EXPECT_LT(out[1].lowShare, c.sideStickLowShare);
    EXPECT_GT(out[2].brightness, c.hitBelowHz);  // neither dull...
    EXPECT_LT(out[2].brightness, c.sideStickAboveHz);  // ...nor bright
    EXPECT_LT(out[2].lowShare, c.hitLowShare);
}

TEST(RefineRules, CalibrationSectionTellsTheKitsOwnSounds) {
    // With the wires off nothing in a stroke's sound tells a woody knock from
    // a head hit. A calibration section does: side-sticks soft to hard, then
    // three hits; the groove's strokes are whichever they sound like.
    Take take(5.2);
    const double section[] = {0.2, 0.6, 1.0, 1.4, 1.8};
    for (int i = 0; i < 5; ++i) take.darkCrossStick(section[i], 0.1 + 0.1 * i);
    take.hit(2.2, 0.3, 11);
    take.hit(2.6, 0.4, 12);
    take.hit(3.0, 0.5, 13);
    take.hit(3.6, 0.4, 14);
    take.darkCrossStick(4.0, 0.3);
    take.hit(4.4, 0.3, 15);
    take.darkCrossStick(4.8, 0.4);
    const auto notes = notesAt({0.2, 0.6, 1.0, 1.4, 1.8, 2.2, 2.6, 3.0, 3.6, 4.0, 4.4, 4.8});
    RefineSettings s;
    s.calibrationEnd = at(3.3);
    const auto out = refine(take, notes, nullptr, s);
    ASSERT_EQ(out.size(), 12u);
    expectSideSticksAt(out, {0.2, 0.6, 1.0, 1.4, 1.8, 4.0, 4.8});

    // Without the section the knocks sound like hits.
    s.calibrationEnd = -1;
    const auto blind = refine(take, notes, nullptr, s);
    ASSERT_EQ(blind.size(), 12u);
    EXPECT_FALSE(blind[9].sideStick);
}

TEST(RefineRules, TakesStrokesSplitIntoTheDrumsTwoSounds) {
    // A cross-stick whose shell rings only briefly: its knock does not hold
    // in the low band, and its attack sounds like a hit's. But the take's
    // strokes fall into two sounds, one leaving the wires silent.
    Take take(3.2);
    std::vector<double> times, sticks;
    for (int k = 0; k < 7; ++k) {
        const double t = 0.2 + 0.4 * k;
        if (k % 2 == 0) {
            take.tightHit(t, 0.4 + 0.03 * k, static_cast<uint32_t>(11 + k));
        } else {
            take.darkCrossStick(t, 0.3 + 0.03 * k, 0.030);
            sticks.push_back(t);
        }
        times.push_back(t);
    }
    std::vector<PluginNote> notes;
    for (double t : times) notes.push_back(decidedAfter(t));
    const auto out = refine(take, notes);
    ASSERT_EQ(out.size(), 7u);
    for (const RefinedNote& n : out)
        EXPECT_EQ(n.sideStick, std::any_of(sticks.begin(), sticks.end(), [&](double t) { return nearOnset(n, t); }));

    // Loud and soft hits of one drum are one sound: no side-sticks.
    Take hits(3.2);
    notes.clear();
    for (int k = 0; k < 7; ++k) {
        const double t = 0.2 + 0.4 * k;
        hits.tightHit(t, k % 2 ? 0.05 + 0.02 * k : 0.5 + 0.05 * k, static_cast<uint32_t>(11 + k));
        notes.push_back(decidedAfter(t));
    }
    const auto same = refine(hits, notes);
    ASSERT_EQ(same.size(), 7u);
    expectSideSticksAt(same, {});
}

TEST(RefineRules, BrightHitOnAKitWithQuietWiresIsKeptAHit) {
    // Nothing after the attack sounds of the wires and the stick clicks as
    // brightly as on the rim: by those alone every stroke would be a
    // side-stick. The head ringing on tells the hits; the kit's own
    // side-sticks, where there are some, still come out as side-sticks.
    struct Case {
        const char* name;
        std::vector<int> sideSticks;  // which of the nine strokes
    };
    for (const Case& tc : {Case{"hits only", {}}, Case{"with side-sticks", {2, 5, 8}}}) {
        SCOPED_TRACE(tc.name);
        Take take(4.0);
        std::vector<PluginNote> notes;
        std::vector<double> stickTimes;
        for (int k = 0; k < 9; ++k) {
            const double t = 0.2 + 0.4 * k;
            if (std::count(tc.sideSticks.begin(), tc.sideSticks.end(), k)) {
                take.sideStick(t, 0.35);
                stickTimes.push_back(t);
            } else {
                take.brightHitQuietWires(t, k % 2 ? 0.15 : 0.5, static_cast<uint32_t>(11 + k));
            }
            notes.push_back(decidedAfter(t));
        }
        RefineSettings s;
        s.trustPluginClass = false;  // Auto Input on: the plug-in's class means nothing
        const auto out = refine(take, notes, nullptr, s);
        ASSERT_EQ(out.size(), 9u);
        const RefineConstants c;
        for (const RefinedNote& n : out) {
            const bool stick =
                std::any_of(stickTimes.begin(), stickTimes.end(), [&](double t) { return nearOnset(n, t); });
            EXPECT_EQ(n.sideStick, stick) << "note at " << n.sample / kRate << " s";
            if (!stick) {
                EXPECT_GT(n.brightness, c.sideStickAboveHz);      // as bright as a side-stick
                EXPECT_LT(n.sustain.highDb, -c.clickHighFallDb);  // and the high band as silent after it
            }
        }
    }
}

TEST(RefineRules, TakeWhoseWiresTellNothingIsMostlyHits) {
    // A dead head, a bright stick and wires nearly off: the hits click
    // brighter than the kit's dark cross-sticks, and nothing rings on after
    // either. The take's strokes split into two sounds; most are the hits.
    struct Case {
        const char* name;
        std::vector<int> knocks;  // which of the twelve strokes
    };
    for (const Case& tc : {Case{"hits only", {}}, Case{"with cross-sticks", {3, 7, 10}}}) {
        SCOPED_TRACE(tc.name);
        Take take(5.0);
        std::vector<PluginNote> notes;
        std::vector<double> knockTimes;
        for (int k = 0; k < 12; ++k) {
            const double t = 0.2 + 0.4 * k;
            if (std::count(tc.knocks.begin(), tc.knocks.end(), k)) {
                take.darkCrossStick(t, 0.3, 0.012);
                knockTimes.push_back(t);
            } else {
                take.deadHeadBrightHit(t, k % 2 ? 0.2 : 0.5, static_cast<uint32_t>(31 + k));
            }
            notes.push_back(decidedAfter(t, true));  // Auto Input on: every stroke a side-stick
        }
        RefineSettings s;
        s.trustPluginClass = false;
        const auto out = refine(take, notes, nullptr, s);
        ASSERT_EQ(out.size(), 12u);
        const RefineConstants c;
        for (const RefinedNote& n : out) {
            const bool knock = std::any_of(knockTimes.begin(), knockTimes.end(), [&](double t) { return nearOnset(n, t); });
            EXPECT_EQ(n.sideStick, knock) << "note at " << n.sample / kRate << " s";
            if (!knock) {
                EXPECT_GT(n.brightness, c.sideStickAboveHz);  // by its click alone a side-stick
            }
        }
    }
}

TEST(RefineRules, FastRunOnALongRingIsFoundWhereThePluginHeardOnlyItsStart) {
    // Four strokes 50 ms apart, the weaker hand a little softer: each lands
    // on the ring of the ones before and rises little above it, but adds as
    // much energy as the stroke before it did.
    Take take(2.0);
    const double onsets[] = {0.5, 0.55, 0.6, 0.65};
    for (int i = 0; i < 4; ++i) take.longRingHit(onsets[i], i % 2 ? 0.27 : 0.3, 20 + static_cast<uint32_t>(i));
    RefineReport report;
    const auto out = refine(take, {decidedAfter(0.5)}, &report);
    ASSERT_EQ(out.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(nearOnset(out[static_cast<size_t>(i)], onsets[i], 2.0)) << i;
    EXPECT_EQ(report.added, 3);
}

// Bleed between three strokes, at these times: the plug-in sent a note for
// each, and only the strokes come out.
constexpr double kBleedAt[] = {0.8, 1.8};

void expectBleedDropped(Take& take) {
    take.hit(0.3, 0.6, 11);
    take.hit(1.3, 0.6, 12);
    take.hit(2.3, 0.5, 13);
    RefineReport report;
    const auto out =
        refine(take, {decidedAfter(0.3), decidedAfter(0.8), decidedAfter(1.3), decidedAfter(1.8), decidedAfter(2.3)}, &report);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(nearOnset(out[0], 0.3));
    EXPECT_TRUE(nearOnset(out[1], 1.3));
    EXPECT_TRUE(nearOnset(out[2], 2.3));
    EXPECT_EQ(report.dropped, 2);
}

TEST(RefineRules, KickAndHiHatTogetherAreBleed) {
    // On the beat the hi-hat's tick (a click and a bright burst) comes first,
    // the kick's boom 5 ms later and slower to build: the candidate sits on
    // the tick, yet its attack carries the boom.
    Take take(3.0);
    for (double t : kBleedAt) {
        take.hiHat(t, 0.05);
        take.audio[static_cast<size_t>(at(t))] += 0.3f;
        take.kick(t + 0.005, 0.15);
    }
    expectBleedDropped(take);
}

TEST(RefineRules, RattleInTheRingOfALoudStrokeIsDropped) {
    // Something lying on the drum ticks back 72 ms after each stroke, some
    // 25 dB under it, on the stroke's ringing tail; the plug-in heard it as a
    // stroke. A ghost note there would rise further (see the soft stroke after
    // a loud one).
    Take take(2.0);
    std::vector<PluginNote> notes;
    for (double t : {0.3, 1.0}) {
        take.hit(t, 0.5, 11);
        take.sideStick(t + 0.0725, 0.5 * 0.0475);
        notes.push_back(decidedAfter(t));
        notes.push_back(decidedAfter(t + 0.0725));
    }
    RefineReport report;
    const auto out = refine(take, notes, &report);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(nearOnset(out[0], 0.3));
    EXPECT_TRUE(nearOnset(out[1], 1.0));
    EXPECT_EQ(report.dropped, 2);
}

TEST(RefineRules, HiHatOverSilenceIsBleed) {
    // Between strokes, in a quiet room, the hi-hat's burst rises in every
    // band, the head's too; but it adds far less energy there than above
    // 7 kHz, where a snare stroke would set the drum's body sounding.
    Take take(3.0, 1e-5);
    for (double t : kBleedAt) take.hiHat(t, 0.25);
    expectBleedDropped(take);
}

TEST(RefineRules, BrokenSamplesGiveNoNonsense) {
    // A take with a stretch of NaN and infinities in it: the strokes around it
    // still come out, every note has a valid velocity.
    Take take(1.5);
    take.hit(0.2, 0.5);
    take.hit(1.2, 0.5);
    for (long i = at(0.7); i < at(0.71); ++i)
        take.audio[static_cast<size_t>(i)] = (i % 3 == 0) ? NAN : (i % 3 == 1 ? INFINITY : -INFINITY);
    const auto out = refine(take, {decidedAfter(0.2), decidedAfter(1.2)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(nearOnset(out[0], 0.2));
    EXPECT_TRUE(nearOnset(out[1], 1.2));
    for (const RefinedNote& n : out) {
        EXPECT_GE(n.velocity, 1);
        EXPECT_LE(n.velocity, 127);
        EXPECT_GE(n.sample, 0);
        EXPECT_LT(n.sample, static_cast<long>(take.audio.size()));
    }
}

TEST(RefineRules, SilenceAndNoiseGiveNoNotes) {
    Take quiet(1.0, 0.0);
    RefineReport report;
    EXPECT_TRUE(refine(quiet, {decidedAfter(0.5)}, &report).empty());
    EXPECT_EQ(report.dropped, 1);
    Take noisy(1.0, 0.01);
    EXPECT_TRUE(refine(noisy, {}).empty());
    EXPECT_TRUE(refineNotes(nullptr, 0, kRate, {decidedAfter(0.1)}, {}).empty());
}

}  // namespace
