// The crosstalk gate between instances: who gates whom, the tests of the gated
// hit and side-stick, and the 80 ms window.
#include <gtest/gtest.h>

#include "support/detector_setup.h"
#include "support/fake_host.h"
#include "support/recording_editor.h"

namespace {

// Each note is queued as a pair, note-on and note-off.
int queuedNotes(const AGain& fx) { return fx.detector.eventCount / 2; }

}  // namespace

// The shared level and each instance's ownNoteSent decide the gate together: a level left by
// another instance gates, one's own does not. The hit records 1, not its strength of 0.5.
TEST(Crosstalk, HitOfOneInstanceGatesTheOther) {
    FakeHost host;
    auto a = host.makeEffect();
    auto b = host.makeEffect();
    a->detector.sendHitThroughGate(0.5f, 100);
    EXPECT_EQ(queuedNotes(*a), 1);
    EXPECT_TRUE(a->detector.ownNoteSent);
    EXPECT_EQ(loadSharedNoteLevel(), 1);

    // The gate flag is brought up to date while processing, so each instance runs one sample
    // before its flag is read.
    host.process(*b, nullptr, nullptr, 1);
    EXPECT_TRUE(b->detector.crosstalkGate);
    host.process(*a, nullptr, nullptr, 1);
    EXPECT_FALSE(a->detector.crosstalkGate);

    struct Case {
        float level;
        bool sent;
    } cases[] = {{0.05f, false}, {0.1f, false}, {0.11f, true}};
    // A gated hit must lie strictly above 0.1; 0.1 itself is held back. The queue is emptied
    // before each case so that the count shows that case alone.
    for (const auto& c : cases) {
        dropQueuedEvents(b->detector);
        b->detector.sendHitThroughGate(c.level, 90);
        EXPECT_EQ(queuedNotes(*b), c.sent ? 1 : 0) << c.level;
        EXPECT_FALSE(b->detector.ownNoteSent);  // gated notes change no shared state
        EXPECT_EQ(loadSharedNoteLevel(), 1);
    }
    dropQueuedEvents(b->detector);
}

TEST(Crosstalk, GatedSideStickMeasuresAgainstTheRecordedLevel) {
    FakeHost host;
    auto a = host.makeEffect();
    auto b = host.makeEffect();
    a->detector.sendSideStickThroughGate(0.5f, 100);
    EXPECT_EQ(loadSharedNoteLevel(), 63);  // trunc(0.5 * 127)
    EXPECT_TRUE(a->detector.ownNoteSent);
    host.process(*b, nullptr, nullptr, 1);
    ASSERT_TRUE(b->detector.crosstalkGate);

    DetectorState::edit(b->detector, [](DetectorState& s) {
        s.ssCalPeak = 0.5f;  // normalised level = raw / 0.5
    });
    // The limit is a tenth of the recorded level, compared after normalising: 0.0248 / 0.5 =
    // 0.0496 lies just under 0.049606, 0.0249 / 0.5 = 0.0498 just over.
    struct Case {
        float raw;
        bool sent;
    } cases[] = {{0.0248f, false}, {0.0249f, true}, {0.2f, true}};  // 63 * 0.1 / 127 = 0.0496
    for (const auto& c : cases) {
        dropQueuedEvents(b->detector);
        b->detector.sendSideStickThroughGate(c.raw, 50);
        EXPECT_EQ(queuedNotes(*b), c.sent ? 1 : 0) << c.raw;
        EXPECT_EQ(loadSharedNoteLevel(), 63);
    }
    dropQueuedEvents(b->detector);

    // After a hit the recorded level is 1: side-sticks above 0.1 / 127 pass.
    storeSharedNoteLevel(1);
    DetectorState::edit(b->detector, [](DetectorState& s) { s.ssCalPeak = 1.0f; });
    // 0.1 / 127 is about 0.000787, between the two raw values, which a peak of 1.0 leaves
    // unscaled. b has not processed since its gate was set, so the flag still stands.
    b->detector.sendSideStickThroughGate(0.0007f, 50);
    EXPECT_EQ(queuedNotes(*b), 0);
    b->detector.sendSideStickThroughGate(0.0008f, 50);
    EXPECT_EQ(queuedNotes(*b), 1);
    dropQueuedEvents(b->detector);
}

TEST(Crosstalk, WindowClosesExactly80MsOfQuietAfterTheDecision) {
    FakeHost host;
    auto a = makeEditedEffect(host);
    auto b = host.makeEffect();
    // The decision: the stroke just ended, its counters restart.
    DetectorState::edit(a->detector, [](DetectorState& s) { s.samplesSinceStroke = 0; });
    a->detector.sendHitThroughGate(0.5f, 100);
    // One sample short of 44 * 80 = 3520. b runs afterwards, so its flag reflects the level that a
    // left behind.
    host.process(*a, nullptr, nullptr, 3519);
    host.process(*b, nullptr, nullptr, 1);
    EXPECT_EQ(loadSharedNoteLevel(), 1);
    EXPECT_TRUE(b->detector.crosstalkGate);
    EXPECT_TRUE(a->recorder->of(kGuiRst).empty());

    host.process(*a, nullptr, nullptr, 1);  // samplesSinceStroke reaches 3520
    EXPECT_EQ(loadSharedNoteLevel(), 0);
    EXPECT_FALSE(a->detector.ownNoteSent);
    EXPECT_EQ(a->recorder->of(kGuiRst).size(), 1u);
    // Clearing the level does not touch b directly; its flag falls when it next processes.
    host.process(*b, nullptr, nullptr, 1);
    EXPECT_FALSE(b->detector.crosstalkGate);
}

// 44100 Hz counts as 44 samples per millisecond, hence 3520 and not 3528; 22050 Hz counts as 22,
// hence 1760.
TEST(Crosstalk, LimitIsTheWholeMillisecondsTimesEighty) {
    struct Case {
        VstIntPtr rate;
        int32_t limit;
    } cases[] = {{44100, 3520}, {48000, 3840}, {22050, 1760}};
    for (const auto& c : cases) {
        FakeHost host;
        // Set before the effect is made, so that this answer stands from the start.
        host.sampleRateAnswer = c.rate;
        auto a = host.makeEffect();
        DetectorState::edit(a->detector, [](DetectorState& s) { s.samplesSinceStroke = 0; });
        a->detector.sendHitThroughGate(0.5f, 100);
        host.process(*a, nullptr, nullptr, c.limit - 1);
        EXPECT_EQ(loadSharedNoteLevel(), 1) << c.rate;
        host.process(*a, nullptr, nullptr, 1);
        EXPECT_EQ(loadSharedNoteLevel(), 0) << c.rate;
    }
}

// Creating c resets the level while a's window is still open, which ends the gating of b at its
// next sample.
TEST(Crosstalk, NewInstanceClearsTheLevelForAll) {
    FakeHost host;
    auto a = host.makeEffect();
    auto b = host.makeEffect();
    a->detector.sendHitThroughGate(0.5f, 100);
    host.process(*b, nullptr, nullptr, 1);
    ASSERT_TRUE(b->detector.crosstalkGate);
    auto c = host.makeEffect();
    EXPECT_EQ(loadSharedNoteLevel(), 0);
    host.process(*b, nullptr, nullptr, 1);
    EXPECT_FALSE(b->detector.crosstalkGate);
}

// With ownNoteSent set and the level at 0 the flag keeps either value; once ownNoteSent is false,
// level 0 clears it.
TEST(Crosstalk, GateKeepsItsValueWhileOwnNoteStandsWithoutLevel) {
    FakeHost host;
    auto a = host.makeEffect();
    for (bool before : {false, true}) {
        DetectorState::edit(a->detector, [&](DetectorState& s) {
            // Restarted so that the window cannot run out within the one sample processed, which
            // would clear ownNoteSent.
            s.samplesSinceStroke = 0;
            s.crosstalkGate = before;
            s.ownNoteSent = true;
        });
        storeSharedNoteLevel(0);
        host.process(*a, nullptr, nullptr, 1);
        EXPECT_EQ(a->detector.crosstalkGate, before);
    }
    DetectorState::edit(a->detector, [](DetectorState& s) {
        s.ownNoteSent = false;
        s.crosstalkGate = true;
    });
    host.process(*a, nullptr, nullptr, 1);
    EXPECT_FALSE(a->detector.crosstalkGate);
}

// A hit of level 0 still records 1 but leaves ownNoteSent false, so the instance treats the level
// as another's.
TEST(Crosstalk, HitOfLevelZeroDoesNotOwnTheWindow) {
    FakeHost host;
    auto a = host.makeEffect();
    a->detector.sendHitThroughGate(0.0f, 1);
    EXPECT_FALSE(a->detector.ownNoteSent);
    EXPECT_EQ(loadSharedNoteLevel(), 1);
    host.process(*a, nullptr, nullptr, 1);
    EXPECT_TRUE(a->detector.crosstalkGate);  // gated by its own level-0 hit
    dropQueuedEvents(a->detector);
}
