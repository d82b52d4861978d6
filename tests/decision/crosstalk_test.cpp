// The crosstalk gate between instances: who gates whom, the tests of the gated
// hit and side-stick, and the 80 ms window.
#include <gtest/gtest.h>

#include "support/fake_host.h"
#include "support/recording_editor.h"

namespace {

int queuedNotes(const AGain& fx) { return fx.eventCount / 2; }

}  // namespace

TEST(Crosstalk, HitOfOneInstanceGatesTheOther) {
    FakeHost host;
    auto a = host.makeEffect();
    auto b = host.makeEffect();
    a->sendHitThroughGate(0.5f, 100);
    EXPECT_EQ(queuedNotes(*a), 1);
    EXPECT_TRUE(a->ownNoteSent);
    EXPECT_EQ(loadSharedNoteLevel(), 1);

    host.process(*b, nullptr, nullptr, 1);
    EXPECT_TRUE(b->crosstalkGate);
    host.process(*a, nullptr, nullptr, 1);
    EXPECT_FALSE(a->crosstalkGate);

    struct Case {
        float level;
        bool sent;
    } cases[] = {{0.05f, false}, {0.1f, false}, {0.11f, true}};
    for (const auto& c : cases) {
        b->eventCount = 0;
        b->sendHitThroughGate(c.level, 90);
        EXPECT_EQ(queuedNotes(*b), c.sent ? 1 : 0) << c.level;
        EXPECT_FALSE(b->ownNoteSent);  // gated notes change no shared state
        EXPECT_EQ(loadSharedNoteLevel(), 1);
    }
    b->eventCount = 0;
}

TEST(Crosstalk, GatedSideStickMeasuresAgainstTheRecordedLevel) {
    FakeHost host;
    auto a = host.makeEffect();
    auto b = host.makeEffect();
    a->sendSideStickThroughGate(0.5f, 100);
    EXPECT_EQ(loadSharedNoteLevel(), 63);  // trunc(0.5 * 127)
    EXPECT_EQ(a->noteOwnerTag, 2);
    EXPECT_TRUE(a->ownNoteSent);
    host.process(*b, nullptr, nullptr, 1);
    ASSERT_TRUE(b->crosstalkGate);

    b->ssCalPeak = 0.5f;  // normalised level = raw / 0.5
    struct Case {
        float raw;
        bool sent;
    } cases[] = {{0.0248f, false}, {0.0249f, true}, {0.2f, true}};  // 63 * 0.1 / 127 = 0.0496
    for (const auto& c : cases) {
        b->eventCount = 0;
        b->sendSideStickThroughGate(c.raw, 50);
        EXPECT_EQ(queuedNotes(*b), c.sent ? 1 : 0) << c.raw;
        EXPECT_EQ(loadSharedNoteLevel(), 63);
        EXPECT_EQ(b->noteOwnerTag, 0);
    }
    b->eventCount = 0;

    // After a hit the recorded level is 1: side-sticks above 0.1 / 127 pass.
    storeSharedNoteLevel(1);
    b->ssCalPeak = 1.0f;
    b->sendSideStickThroughGate(0.0007f, 50);
    EXPECT_EQ(queuedNotes(*b), 0);
    b->sendSideStickThroughGate(0.0008f, 50);
    EXPECT_EQ(queuedNotes(*b), 1);
    b->eventCount = 0;
}

TEST(Crosstalk, WindowClosesExactly80MsOfQuietAfterTheDecision) {
    FakeHost host;
    auto a = makeEditedEffect(host);
    auto b = host.makeEffect();
    // The decision: the stroke just ended, its counters restart.
    a->samplesSinceStroke = 0;
    a->sendHitThroughGate(0.5f, 100);
    host.process(*a, nullptr, nullptr, 3519);
    host.process(*b, nullptr, nullptr, 1);
    EXPECT_EQ(loadSharedNoteLevel(), 1);
    EXPECT_TRUE(b->crosstalkGate);
    EXPECT_TRUE(a->recorder->of(kGuiRst).empty());

    host.process(*a, nullptr, nullptr, 1);  // samplesSinceStroke reaches 3520
    EXPECT_EQ(loadSharedNoteLevel(), 0);
    EXPECT_FALSE(a->ownNoteSent);
    EXPECT_EQ(a->recorder->of(kGuiRst).size(), 1u);
    host.process(*b, nullptr, nullptr, 1);
    EXPECT_FALSE(b->crosstalkGate);
}

TEST(Crosstalk, LimitIsTheWholeMillisecondsTimesEighty) {
    struct Case {
        VstIntPtr rate;
        int32_t limit;
    } cases[] = {{44100, 3520}, {48000, 3840}, {22050, 1760}};
    for (const auto& c : cases) {
        FakeHost host;
        host.sampleRateAnswer = c.rate;
        auto a = host.makeEffect();
        a->samplesSinceStroke = 0;
        a->sendHitThroughGate(0.5f, 100);
        host.process(*a, nullptr, nullptr, c.limit - 1);
        EXPECT_EQ(loadSharedNoteLevel(), 1) << c.rate;
        host.process(*a, nullptr, nullptr, 1);
        EXPECT_EQ(loadSharedNoteLevel(), 0) << c.rate;
    }
}

TEST(Crosstalk, NewInstanceClearsTheLevelForAll) {
    FakeHost host;
    auto a = host.makeEffect();
    auto b = host.makeEffect();
    a->sendHitThroughGate(0.5f, 100);
    host.process(*b, nullptr, nullptr, 1);
    ASSERT_TRUE(b->crosstalkGate);
    auto c = host.makeEffect();
    EXPECT_EQ(loadSharedNoteLevel(), 0);
    host.process(*b, nullptr, nullptr, 1);
    EXPECT_FALSE(b->crosstalkGate);
}

TEST(Crosstalk, GateKeepsItsValueWhileOwnNoteStandsWithoutLevel) {
    FakeHost host;
    auto a = host.makeEffect();
    for (bool before : {false, true}) {
        a->samplesSinceStroke = 0;
        a->crosstalkGate = before;
        a->ownNoteSent = true;
        storeSharedNoteLevel(0);
        host.process(*a, nullptr, nullptr, 1);
        EXPECT_EQ(a->crosstalkGate, before);
    }
    a->ownNoteSent = false;
    a->crosstalkGate = true;
    host.process(*a, nullptr, nullptr, 1);
    EXPECT_FALSE(a->crosstalkGate);
}

TEST(Crosstalk, HitOfLevelZeroDoesNotOwnTheWindow) {
    FakeHost host;
    auto a = host.makeEffect();
    a->sendHitThroughGate(0.0f, 1);
    EXPECT_FALSE(a->ownNoteSent);
    EXPECT_EQ(loadSharedNoteLevel(), 1);
    host.process(*a, nullptr, nullptr, 1);
    EXPECT_TRUE(a->crosstalkGate);  // gated by its own level-0 hit
    a->eventCount = 0;
}
