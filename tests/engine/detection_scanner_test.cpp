// The stroke scanner on strokes of known shape: when it decides, early or late,
// what it cancels, and the reports it makes on the way.
#include <algorithm>

#include "detection_fixture.h"

namespace {

using Scanner = DetectionTest;

int count(const std::vector<int>& v, int code) { return static_cast<int>(std::count(v.begin(), v.end(), code)); }

const SentNote* find(const std::vector<SentNote>& notes, int code) {
    for (const auto& n : notes)
        if (n.note == code) return &n;
    return nullptr;
}

TEST_F(Scanner, ShortPositiveStrokeIsDecidedLateAsSideStick) {
    manualSettings();
    window(0.5f, 1.0f);  // side-stick lobes between 0.4 and 1.2 ms
    run(afterSilence(ringing({30, 0.5f}, 30, 0.7f, 10), 1.0f));
    // Every decaying half-cycle is a slow one; the third slow one decides.
    const std::vector<int> expected = {2, 19, 19, 15, 19, 15, 19, 15, 8, 18, 10, 4, 37, 11, 17};
    EXPECT_EQ(sequence(host), expected);
    const auto notes = sentNotes(host);
    ASSERT_EQ(notes.size(), expected.size());
    EXPECT_EQ(notes[1].velocity, 2);  // lobe start 0 (sent as 2) ...
    EXPECT_EQ(notes[1].extra, 30);    // ... and end 30
    EXPECT_EQ(notes[8].velocity, 30);  // the first lobe's length
    EXPECT_EQ(notes[9].velocity, 100);
    EXPECT_EQ(notes[9].extra, 5);
    EXPECT_EQ(notes[10].velocity, 50);  // level 0.5
    EXPECT_EQ(notes[12].velocity, mapVelocity(0.5f, 1, 127, 0.5f));
    EXPECT_EQ(notes[13].velocity, 30);
}

TEST_F(Scanner, LongPositiveFirstLobeIsDecidedEarly) {
    manualSettings();
    window(0.5f, 1.0f);
    run(afterSilence(ringing({300, 0.5f}, 30, 0.7f, 10), 1.0f));
    const std::vector<int> expected = {2, 19, 18, 10, 4, 38, 11, 17, 17};
    EXPECT_EQ(sequence(host), expected);
    const auto notes = sentNotes(host);
    ASSERT_EQ(notes.size(), expected.size());
    EXPECT_EQ(notes[2].velocity, 2);  // outside the window
    EXPECT_EQ(notes[2].extra, 5);
    EXPECT_EQ(notes[6].velocity, 44);  // 300 samples, low byte
    EXPECT_EQ(notes[7].velocity, 50);
    EXPECT_EQ(notes[8].velocity, 2);  // the second end finds the peak cleared
    // Decided in the crossing sample that ends the first lobe.
    EXPECT_EQ(notes[5].time, 3000 + 300 + 1);
}

TEST_F(Scanner, EarlyDecisionNeedsMoreThanThreeMilliseconds) {
    struct Case {
        int32_t firstLobe;
        float peak;
        bool early;
    };
    const Case cases[] = {{132, 0.5f, false}, {133, 0.5f, true}, {150, 0.09f, false}, {150, 0.11f, true}};
    for (const auto& c : cases) {
        host.clear();
        manualSettings();
        run(afterSilence(ringing({c.firstLobe, c.peak}, 30, 0.7f, 10), 1.0f));
        const auto seq = sequence(host);
        EXPECT_EQ(count(seq, 17), c.early ? 2 : 1) << c.firstLobe << " " << c.peak;
        EXPECT_EQ(count(seq, 8), c.early ? 0 : 1) << c.firstLobe << " " << c.peak;
        EXPECT_EQ(triggerNotes(host).size(), 1u);
    }
}

TEST_F(Scanner, NegativeStrokeDecidesOnceTheSecondLobeOutlastsTheFirst) {
    for (int32_t firstLobe : {110, 111}) {
        host.clear();
        manualSettings();
        host.setPosition(0);
        run(afterSilence({{firstLobe, 0.5f}, {200, 0.3f}, {200, 0.2f}, {200, 0.1f}}, -1.0f));
        const auto notes = sentNotes(host);
        const SentNote* hit = find(notes, 38);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(triggerNotes(host).size(), 1u);
        if (firstLobe == 111) {
            // The second lobe starts at sample 3111 and is 112 samples old at 3223.
            EXPECT_EQ(hit->time, 3000 + 111 + 112 + 1);
            EXPECT_EQ(count(codes(notes), 17), 2);
        } else {
            EXPECT_EQ(count(codes(notes), 17), 1);
        }
        const SentNote* window = find(notes, 18);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->velocity, 2);  // negative: never a side-stick
        EXPECT_EQ(window->extra, 2);
    }
}

TEST_F(Scanner, WithoutSlowHalfCyclesTheNinthCrossingDecides) {
    manualSettings();
    // Ringing lobes of 6 samples (0.136 ms) are too short to count as slow.
    run(afterSilence(ringing({30, 0.5f}, 6, 0.9f, 20), 1.0f));
    const auto seq = sequence(host);
    const auto eight = std::find(seq.begin(), seq.end(), 8);
    ASSERT_NE(eight, seq.end());
    EXPECT_EQ(std::count(seq.begin(), eight, 19), 9);
    EXPECT_EQ(count(seq, 15), 0);
    EXPECT_EQ(triggerNotes(host).size(), 1u);
}

TEST_F(Scanner, MuchStrongerLaterLobeCancelsAndStartsAfresh) {
    manualSettings();
    run(afterSilence({{30, 0.1f}, {30, 0.08f}, {30, 0.5f}, {30, 0.3f}, {30, 0.2f}}, 1.0f));
    const auto seq = sequence(host);
    const std::vector<int> prefix = {2, 19, 19, 15, 17, 6, 2};
    ASSERT_GE(seq.size(), prefix.size());
    EXPECT_EQ(std::vector<int>(seq.begin(), seq.begin() + 7), prefix);
    EXPECT_EQ(sentNotes(host)[5].velocity, 2);  // cancelled in lobe 2
    // The cancelled stroke sends nothing; the strong one that took over does.
    EXPECT_EQ(triggerNotes(host).size(), 1u);
}

TEST_F(Scanner, CancelInLaterHalfCycleReportsItsCount) {
    manualSettings();
    // Short lobes in between are not slow, so no late decision comes first.
    run(afterSilence({{30, 0.1f}, {6, 0.08f}, {6, 0.07f}, {6, 0.06f}, {30, 0.5f}}, 1.0f));
    const auto notes = sentNotes(host);
    const SentNote* cancel = find(notes, 6);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->velocity, 4);
}

TEST_F(Scanner, OppositeLobeFlipsThePolarity) {
    struct Case {
        float sign;
        float second;
        bool flips;
        int value;  // code 14 value: ten times the ratio, plus 70 when it was positive
    };
    // The turning point after the second lobe's top sits at 0.9986 of its peak.
    const Case cases[] = {{-1.0f, 0.29f, false, 0}, {-1.0f, 0.35f, true, 34},
                          {1.0f, 0.4f, false, 0},   {1.0f, 0.46f, true, 70 + 45}};
    for (const auto& c : cases) {
        host.clear();
        manualSettings();
        run(afterSilence({{30, 0.1f}, {30, c.second}, {30, c.second * 0.5f}, {30, c.second * 0.3f},
                          {30, c.second * 0.2f}, {30, c.second * 0.1f}},
                         c.sign));
        const auto notes = sentNotes(host);
        const SentNote* flip = find(notes, 14);
        EXPECT_EQ(flip != nullptr, c.flips) << c.sign << " " << c.second;
        if (flip) {
            EXPECT_EQ(flip->velocity, c.value);
        }
        ASSERT_NE(find(notes, 5), nullptr);  // the second lobe outgrew the first
        // After a flip the stroke's polarity is the second lobe's.
        const SentNote* window = find(notes, 18);
        ASSERT_NE(window, nullptr);
        const bool endsNegative = c.flips ? c.sign > 0 : c.sign < 0;
        EXPECT_EQ(window->extra, endsNegative ? 2 : 6) << c.sign << " " << c.second;
        EXPECT_EQ(triggerNotes(host).size(), 1u);
    }
}

TEST_F(Scanner, LongStrongHalfCycleBecomesTheReference) {
    manualSettings();
    run(afterSilence({{20, 0.1f}, {20, 0.08f}, {60, 0.25f}, {30, 0.1f}, {30, 0.05f}, {30, 0.02f}}, 1.0f));
    const auto notes = sentNotes(host);
    const auto seq = codes(notes);
    const auto resplit = std::find(seq.begin(), seq.end(), 7);
    const auto reference = std::find(seq.begin(), seq.end(), 21);
    ASSERT_NE(resplit, seq.end());
    ASSERT_NE(reference, seq.end());
    EXPECT_LT(resplit - seq.begin(), reference - seq.begin());
    EXPECT_EQ(notes[resplit - seq.begin()].velocity, 2);  // in the stroke's half-cycle 2
    const SentNote* judged = find(notes, 11);
    ASSERT_NE(judged, nullptr);
    EXPECT_EQ(judged->velocity, 60);
}

// State set up by hand: the situations a signal reaches only rarely.
class ScannerState : public DetectionTest {
protected:
    void SetUp() override {
        DetectionTest::SetUp();
        manualSettings();
        fx->detector.strokeActive = true;
        fx->detector.strokeJustStarted = false;
        fx->detector.strokeDirection = 1.0f;
        fx->detector.slope = -0.001f;
        fx->detector.prevSlope = -0.001f;
    }
    std::vector<SentNote> flush() {
        fx->sendQueuedEvents();
        return sentNotes(host);
    }
};

TEST_F(ScannerState, WeakPositiveStrokeOutOfASwellIsCancelled) {
    fx->detector.strokeHalfCycles = 1;
    fx->detector.peakGrowth = 0.3f;
    fx->detector.strokePeak = 0.04f;
    fx->detector.halfCycleSamples = 0;
    fx->detector.scanStroke(-0.01f, 0.01f, true);
    EXPECT_FALSE(fx->detector.strokeActive);
    EXPECT_EQ(fx->detector.samplesSinceNote, 4586);  // 104 ms at 44.1 kHz
    const auto notes = flush();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].note, 17);
    EXPECT_EQ(notes[1].note, 13);
    EXPECT_EQ(notes[1].velocity, 44);  // 300, low byte
}

TEST_F(ScannerState, SwellTestOnlyForPositiveWeakStrokes) {
    const std::pair<float, float> cases[] = {{-1.0f, 0.04f}, {1.0f, 0.05f}};
    for (auto [direction, peak] : cases) {
        fx->detector.strokeActive = true;
        fx->detector.strokeHalfCycles = 1;
        fx->detector.peakGrowth = 0.3f;
        fx->detector.strokeDirection = direction;
        fx->detector.strokePeak = peak;
        fx->detector.halfCycleSamples = 0;
        fx->detector.scanStroke(-0.01f, 0.01f, true);
        EXPECT_TRUE(fx->detector.strokeActive) << direction << " " << peak;
    }
}

TEST_F(ScannerState, LateDecisionOnTheUnfinishedReferenceUsesItsRunningLength) {
    // A re-split made the current half-cycle the reference; then the scan length
    // was lowered, so the decision falls before its length is recorded.
    fx->detector.strokeHalfCycles = 5;
    fx->detector.refLobe = 5;
    fx->detector.resplitDone = true;
    fx->detector.strokePeak = 0.3f;
    fx->detector.slowHalfCycles = 3;
    fx->detector.halfCycleSamples = 77;
    for (auto& v : fx->detector.halfCycleLengths) v = 20;
    fx->detector.scanStroke(0.1f, 0.1f, false);
    EXPECT_FALSE(fx->detector.strokeActive);
    const auto notes = flush();
    const SentNote* judged = find(notes, 11);
    ASSERT_NE(judged, nullptr);
    EXPECT_EQ(judged->velocity, 77);
}

TEST_F(ScannerState, ReSplitGateIsClosedWhileTheReferenceIsUnfinished) {
    fx->detector.strokeHalfCycles = 3;
    fx->detector.refLobe = 3;
    fx->detector.resplitDone = false;  // only reachable by hand: the gate must not read a length
    fx->detector.strokePeak = 0.1f;
    fx->detector.halfCyclePeaks[0] = 0.25f;
    fx->detector.halfCycleSamples = 500;
    fx->detector.scanStroke(0.2f, 0.2f, false);
    EXPECT_FALSE(fx->detector.resplitDone);
    EXPECT_TRUE(fx->detector.strokeActive);
}


// Two samples of +-1e30 inside a stroke's ring, with the scan length wherever
// the host put it: once the huge stroke's level has decayed (about 3.5 s for
// these strokes), every stroke gives its note again. A scan length below the
// knob's smallest (2 half-cycles; parameter values below 0 would give fewer)
// acts as 2.
TEST(ScanLength, DetectionResumesAfterHugeSamplesForAnyScanLength) {
    const float values[] = {-3.0f, -1e30f, -0.2f, 0.0f, 0.5f, 1.0f, 1e30f};
    for (float value : values) {
        FakeHost host;
        auto fx = host.makeEffect();
        fx->setParameter(kDefaultsApplied, 1.0f);
        fx->setParameter(kCalInput, 0.0f);
        fx->setParameter(kGain1, 0.0f);
        fx->setParameter(kThresh, 0.01f);
        fx->setParameter(kCyclesToScan, value);
        EXPECT_GE(fx->detector.cyclesToScan, 2) << value;

        // Strokes every 250 ms for 10 s; the third one's ring carries the two samples.
        constexpr size_t kSpacing = 11025;
        constexpr int kStrokes = 40;
        std::vector<float> take;
        size_t spikeAt = 0;
        for (int k = 0; k < kStrokes; ++k) {
            appendSilence(take, 2000 + k * kSpacing - take.size());
            const size_t start = take.size();
            appendStroke(take, ringing({30, 0.5f}, 30, 0.95f, 60), k % 2 ? 1.0f : -1.0f);
            if (k == 2) {
                spikeAt = start + 400;
                take[spikeAt] = 1e30f;
                take[spikeAt + 9] = -1e30f;
            }
        }
        appendSilence(take, 8000);
        host.run(*fx, take, 512);

        // Every stroke that starts 5 s or more after the spike gives one note.
        size_t firstLater = 0;
        while (2000 + firstLater * kSpacing < spikeAt + 5 * 44100) ++firstLater;
        const int64_t from = static_cast<int64_t>(2000 + firstLater * kSpacing);
        size_t after = 0;
        for (const auto& n : triggerNotes(host))
            if (n.time >= from) ++after;
        const size_t strokesAfter = kStrokes - firstLater;
        EXPECT_EQ(after, strokesAfter) << "scan-time parameter " << value;
    }
}

}  // namespace
