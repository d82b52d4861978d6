/*
 * Exercises how the detector tells a side-stick from a hit, without feeding it audio. A test
 * writes a hand-made stroke into the detector's state, asks checkSideStick for a verdict on a
 * length in samples or passes a verdict to decideNote, and then reads back what was queued. Debug
 * is switched on in the set-up, so decisions leave coded notes beside the played ones, and the
 * tests check those codes and their data bytes. Events wait in a queue until sendQueuedEvents or
 * deliverEvents runs, so they are read after one of these.
 */
#include <gtest/gtest.h>

#include "support/detector_setup.h"
#include "support/drum_signals.h"

namespace {

class SideStick : public ::testing::Test {
protected:
    // Declared before the effect, so it is destroyed after it and outlives it.
    FakeHost host;
    std::unique_ptr<AGain> fx = host.makeEffect();

    void SetUp() override {
        fx->setParameter(kDebug, 1.0f);
        fx->setParameter(kCalInput, 0.0f);
        fx->setParameter(kGain1, 0.0f);  // input gain 1
        host.clear();
    }
    void window(float shortMs, float longMs) {
        fx->setParameter(kShortSS, shortMs / 1000.0f);
        fx->setParameter(kLongSS, longMs / 1000.0f);
    }
    std::vector<SentNote> flush() {
        fx->sendQueuedEvents();
        return sentNotes(host);
    }
    // The decision starts from a hand-made stroke.
    template <class Change>
    void state(Change change) {
        DetectorState::edit(fx->detector, change);
    }
    // Automation is read after deliverEvents. The last value recorded for the index wins, and -1,
    // which lies outside the 0..1 parameter range, means that none was recorded.
    float automated(VstInt32 index) {
        fx->deliverEvents();
        float v = -1.0f;
        for (auto [i, value] : host.automation())
            if (i == index) v = value;
        return v;
    }
};

// At 44100 Hz the window runs from 176.4 to 423.4 samples, that is 0.8 x 5 ms to 1.2 x 8 ms, so
// 200 falls inside and 441 outside.
TEST_F(SideStick, WindowAt44k) {
    window(5.0f, 8.0f);  // the open interval 4.0 .. 9.6 ms
    state([](DetectorState& s) { s.strokeDirection = 1.0f; });
    EXPECT_TRUE(fx->detector.checkSideStick(200));   // 4.535 ms
    EXPECT_FALSE(fx->detector.checkSideStick(441));  // 10 ms
    state([](DetectorState& s) { s.strokeDirection = -1.0f; });
    EXPECT_FALSE(fx->detector.checkSideStick(200));  // negative strokes never are
    const auto notes = flush();
    // One note per checkSideStick call: velocity 100 marks acceptance and 2 refusal, while the
    // extra byte tells a length refused by the window (5) from a negative stroke (2).
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].note, 18);
    EXPECT_EQ(notes[0].velocity, 100);
    EXPECT_EQ(notes[0].extra, 5);
    EXPECT_EQ(notes[1].velocity, 2);
    EXPECT_EQ(notes[1].extra, 5);
    EXPECT_EQ(notes[2].velocity, 2);
    EXPECT_EQ(notes[2].extra, 2);
}

TEST_F(SideStick, WindowEdgesAreOutside) {
    fx->detector.setSampleRate(1000.0f);  // one sample per millisecond: lengths read as ms
    window(5.0f, 10.0f);     // 0.8 x 5 = 4, 1.2 x 10 = 12
    state([](DetectorState& s) { s.strokeDirection = 0.5f; });
    const std::pair<int32_t, bool> lengths[] = {{3, false}, {4, false}, {5, true}, {11, true}, {12, false}};
    for (auto [length, inside] : lengths) EXPECT_EQ(fx->detector.checkSideStick(length), inside) << length;
}

// window() is not called here, so 1000 samples, 22.7 ms, pass although they lie far beyond the
// window of the first test. A direction of exactly 0 counts as positive.
TEST_F(SideStick, UnlearnedWindowTakesEveryPositiveStroke) {
    state([](DetectorState& s) { s.strokeDirection = 0.0f; });
    EXPECT_TRUE(fx->detector.checkSideStick(1000));
    state([](DetectorState& s) { s.strokeDirection = -0.1f; });
    EXPECT_FALSE(fx->detector.checkSideStick(1000));
    const auto notes = flush();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].velocity, 100);
    EXPECT_EQ(notes[0].extra, 6);
    EXPECT_EQ(notes[1].extra, 2);
}

TEST_F(SideStick, CalibrationWidensTheWindowToEveryLobe) {
    fx->setParameter(kCalInput, 1.0f);
    fx->setParameter(kGain1, 0.0f);
    host.clear();
    state([](DetectorState& s) {
        s.strokeDirection = 1.0f;
        s.strokePeak = 0.05f;  // too soft to teach the noise-reject ratio
        s.peakGrowth = 0.01f;
    });
    EXPECT_TRUE(fx->detector.checkSideStick(200));
    fx->deliverEvents();
    const float first = static_cast<float>(200.0f / 44.1);
    EXPECT_FLOAT_EQ(fx->detector.shortSS, first);
    EXPECT_FLOAT_EQ(fx->detector.longSS, first);
    // The first stroke sets both bounds to its own length, so two changes are announced, the long
    // one first. The assertion protects the indexing below.
    ASSERT_GE(host.automation().size(), 2u);
    EXPECT_EQ(host.automation()[0].first, kLongSS);
    EXPECT_EQ(host.automation()[1].first, kShortSS);
    // Growth over peak is 0.01 / 0.05 = 0.2, the same ratio that is learned further down, so it is
    // the low peak that keeps this at 0.
    EXPECT_FLOAT_EQ(fx->detector.noiseReject, 0.0f);

    // Both bounds stand at 4.535 ms, so 100 samples (2.268 ms) lie below 0.8 times the short one;
    // calibration accepts them all the same and moves the bound. 600 samples (13.605 ms) do this
    // at the long end.
    EXPECT_TRUE(fx->detector.checkSideStick(100));
    EXPECT_TRUE(fx->detector.checkSideStick(600));
    EXPECT_FLOAT_EQ(fx->detector.shortSS, static_cast<float>(100.0f / 44.1));
    EXPECT_FLOAT_EQ(fx->detector.longSS, static_cast<float>(600.0f / 44.1));

    // A stroke above 0.08 teaches the largest activity ratio seen.
    state([](DetectorState& s) {
        s.strokePeak = 0.5f;
        s.peakGrowth = 0.1f;
    });
    // 300 samples are 6.80 ms, between the learned bounds, so this stroke teaches just the ratio,
    // 0.1 / 0.5 = 0.2.
    fx->detector.checkSideStick(300);
    EXPECT_NEAR(fx->detector.noiseReject, 0.2f, 1e-6);
    state([](DetectorState& s) {
        s.peakGrowth = 0.05f;  // a smaller ratio does not lower it
    });
    fx->detector.checkSideStick(300);
    EXPECT_NEAR(fx->detector.noiseReject, 0.2f, 1e-6);
}

// The learned gain brings the stroke to full scale: 1 / 0.5 = 2. As a parameter, gains 1 to 12
// span 0 to 1, so 2 becomes (2 - 1) / 11. The note already uses the new gain: 0.5 x 2 = 1 gives
// velocity 127.
TEST_F(SideStick, GainLearnedFromTheLoudestSideStickDuringCalibration) {
    fx->setParameter(kCalInput, 1.0f);
    fx->setParameter(kGain1, 0.0f);
    host.clear();
    state([](DetectorState& s) {
        s.strokeActive = true;
        s.strokePeak = 0.5f;
    });
    fx->detector.decideNote(0.5f, 200, true);
    EXPECT_FLOAT_EQ(fx->detector.ssGain, 2.0f);
    EXPECT_NEAR(automated(kSsScaler), 1.0f / 11.0f, 1e-7);
    EXPECT_EQ(host.countCalls(audioMasterUpdateDisplay), 1u);
    fx->sendQueuedEvents();
    const auto notes = triggerNotes(host);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].note, 37);
    EXPECT_EQ(notes[0].velocity, 127);

    // A softer one leaves the gain where the loudest put it.
    host.clear();
    state([](DetectorState& s) { s.strokePeak = 0.05f; });
    fx->detector.decideNote(0.05f, 200, true);
    EXPECT_FLOAT_EQ(fx->detector.ssGain, 2.0f);
    EXPECT_EQ(host.countCalls(audioMasterUpdateDisplay), 0u);
}

// Full scale would take 1 / 0.05 = 20, more than the gain of 12 already in force, so that gain
// stays.
TEST_F(SideStick, SoftStrokeDuringCalibrationKeepsFullGain) {
    fx->setParameter(kCalInput, 1.0f);
    fx->setParameter(kGain1, 0.0f);
    state([](DetectorState& s) { s.strokePeak = 0.05f; });
    fx->detector.decideNote(0.05f, 200, true);
    EXPECT_FLOAT_EQ(fx->detector.ssGain, 12.0f);
}

// The veto limit is 1.5 times the stored ratio, here 0.15. A candidate above it plays 38 instead
// of 37, with code 7 just before it, whether side-sticks are on or off.
TEST_F(SideStick, NoiseVetoTurnsACandidateIntoAHit) {
    for (bool ssOn : {true, false}) {
        host.clear();
        fx->setParameter(kSsOn, ssOn ? 1.0f : 0.0f);
        fx->setParameter(kNoiseReject, 0.0001f);  // ratio 0.1
        state([](DetectorState& s) {
            s.strokePeak = 0.4f;
            s.peakGrowth = 0.1f;  // 0.1 / 0.4 = 0.25 > 0.15
        });
        fx->detector.decideNote(0.4f, 90, true);
        const auto notes = flush();
        const std::vector<int> expected = {10, 4, 7, 38, 11, 17};
        EXPECT_EQ(codes(notes), expected) << "ssOn " << ssOn;
        ASSERT_EQ(notes.size(), expected.size());
        EXPECT_EQ(notes[2].velocity, 100);  // trunc(0.1 x 1000)
        EXPECT_EQ(notes[2].extra, 0);       // trunc(0.4)
    }
    // Within the calibration ratio the candidate stays a side-stick.
    host.clear();
    // The loop's last pass left side-sticks off; the noise-reject ratio it set still holds.
    fx->setParameter(kSsOn, 1.0f);
    state([](DetectorState& s) {
        s.peakGrowth = 0.05f;  // 0.125 < 0.15
        s.strokePeak = 0.4f;
    });
    fx->detector.decideNote(0.4f, 90, true);
    const std::vector<int> expected = {10, 4, 37, 11, 17};
    EXPECT_EQ(codes(flush()), expected);
}

// Code 10 carries the level times 100, code 4 the growth times 10000 and times 1000, and code 11
// the length cut to one byte: 300 - 256 = 44.
TEST_F(SideStick, DecisionDataBytes) {
    state([](DetectorState& s) {
        s.strokePeak = 0.015f;
        s.peakGrowth = 0.0078125f;  // 1/128: exact in float
    });
    fx->detector.decideNote(0.015f, 300, false);
    const auto notes = flush();
    ASSERT_EQ(notes.size(), 5u);
    EXPECT_EQ(notes[0].note, 10);
    EXPECT_EQ(notes[0].velocity, 2);  // trunc(1.5) = 1, raised to 2
    EXPECT_EQ(notes[1].note, 4);
    EXPECT_EQ(notes[1].velocity, 78);  // trunc(78.125)
    EXPECT_EQ(notes[1].extra, 7);      // trunc(7.8125)
    EXPECT_EQ(notes[2].note, 38);
    EXPECT_EQ(notes[3].note, 11);
    EXPECT_EQ(notes[3].velocity, 44);  // low byte of 300
    EXPECT_FLOAT_EQ(fx->detector.lastNoteLevel, 0.015f);
    EXPECT_FALSE(fx->detector.strokeActive);
}

TEST_F(SideStick, HitsOffSendNothingButStillDecide) {
    fx->setParameter(kHitOn, 0.0f);
    // This level is kept outside the effect, so it gets a known value before the test checks that
    // a silent decision leaves it alone.
    storeSharedNoteLevel(0);
    state([](DetectorState& s) {
        s.ownNoteSent = false;
        s.strokeActive = true;
        s.strokePeak = 0.3f;
        s.strokeDirection = -1.0f;
    });
    // The argument is evaluated before the call, so the verdict's note 18 precedes the codes of
    // decideNote. The negative direction makes the stroke a hit, and with hits off 38 is missing
    // from the list.
    fx->detector.decideNote(0.3f, 120, fx->detector.checkSideStick(120));
    const std::vector<int> expected = {18, 10, 4, 11, 17};
    EXPECT_EQ(codes(flush()), expected);
    EXPECT_FLOAT_EQ(fx->detector.lastNoteLevel, 0.3f);
    EXPECT_EQ(loadSharedNoteLevel(), 0);
    EXPECT_FALSE(fx->detector.ownNoteSent);
    EXPECT_FALSE(fx->detector.strokeActive);
    // Side-sticks still play.
    host.clear();
    state([](DetectorState& s) {
        s.strokePeak = 0.3f;
        s.strokeDirection = 1.0f;
    });
    // No window is set, so the positive direction alone makes 120 samples a side-stick.
    fx->detector.decideNote(0.3f, 120, fx->detector.checkSideStick(120));
    fx->sendQueuedEvents();
    const auto played = triggerNotes(host);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].note, 37);
}

}  // namespace
