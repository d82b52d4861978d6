// Peak tracking: valleys, lobe measurement, the growth measure and the onset.
#include "detection_fixture.h"

namespace {

class PeakTracking : public DetectionTest {
protected:
    // A stroke's onset at `startPos` of the half-cycle now ending.
    void justStarted(int32_t startPos) {
        state([&](DetectorState& s) {
            s.strokeJustStarted = true;
            s.strokeStartPos = startPos;
        });
    }
    void slopeAndArmed(float slope, bool armed) {
        state([&](DetectorState& s) {
            s.slope = slope;
            s.armed = armed;
        });
    }
};

TEST_F(PeakTracking, DipInsideAHalfCycleIsAValley) {
    manualSettings(0.5f);  // no strokes
    std::vector<float> signal(100, 0.0f);
    for (float v : {0.1f, 0.3f, 0.2f, 0.25f, 0.4f}) signal.push_back(v);
    run(signal);
    EXPECT_EQ(fx->detector.valleyPos[0], 3);  // where the level rises again
    EXPECT_FLOAT_EQ(fx->detector.valleyLevel[0], 0.25f);
    EXPECT_EQ(fx->detector.valleyPos[1], 0);
}

TEST_F(PeakTracking, OnlyTheFiveNewestValleysAreKept) {
    manualSettings(0.5f);
    std::vector<float> signal(100, 0.0f);
    signal.push_back(0.5f);
    for (int i = 0; i < 7; ++i) {
        signal.push_back(0.2f);
        signal.push_back(0.3f);  // valley at every second sample
    }
    run(signal);
    const int32_t expected[5] = {14, 12, 10, 8, 6};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(fx->detector.valleyPos[k], expected[k]) << k;
}

TEST_F(PeakTracking, SineHasNoValleysAndFullLobes) {
    manualSettings(0.9f);
    std::vector<float> signal;
    appendSilence(signal, 100);
    appendStroke(signal, std::vector<Lobe>(8, Lobe{25, 0.3f}), 1.0f);
    signal.push_back(0.0f);
    run(signal);
    for (int k = 1; k < 8; ++k) EXPECT_EQ(fx->detector.halfCycleLengths[k], 25) << k;
}

TEST_F(PeakTracking, DigitalSilenceIsACrossingEverySample) {
    manualSettings();
    run(silence(300));
    EXPECT_EQ(fx->detector.halfCycleSamples, 0);
    for (int32_t length : fx->detector.halfCycleLengths) EXPECT_EQ(length, 1);
    for (float peak : fx->detector.halfCyclePeaks) EXPECT_EQ(peak, 0.0f);
}

TEST_F(PeakTracking, SilenceRefillsTheHistoriesAfterAReset) {
    manualSettings();
    run(silence(300));
    fx->setParameter(kReset, 1.0f);
    run(silence(10));
    for (int k = 0; k < 20; ++k) EXPECT_EQ(fx->detector.halfCycleLengths[k], k < 10 ? 1 : 0) << k;
    run(silence(30));
    for (int32_t length : fx->detector.halfCycleLengths) EXPECT_EQ(length, 1);
    // A stroke after the silence still sees its own lobes.
    std::vector<float> take;
    appendStroke(take, ringing({30, 0.5f}, 30, 0.7f, 4), 1.0f);
    run(take);
    EXPECT_EQ(fx->detector.halfCycleLengths[1], 30);
}

TEST_F(PeakTracking, SilenceDisarmsAutoInputAfterHalfASecond) {
    state([](DetectorState& s) { s.armed = true; });
    host.clear();
    run(silence(22000));  // 499 ms
    EXPECT_TRUE(fx->detector.armed);
    run(silence(200));
    EXPECT_FALSE(fx->detector.armed);
}

TEST_F(PeakTracking, GrowthMeasure) {
    struct Case {
        float peaks[11];  // entries 1 to 11 after the crossing, newest first
        float growth;
    };
    const Case cases[] = {
        {{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f}, 0.0f},  // a decay
        {{0.5f, 0.4f, 0.3f, 0.2f, 0.1f}, 0.9f},                                      // a swell out of silence
        {{0.2f, 0.0f, 0.1f}, 0.2f},  // 0.1 to 0.2, and 0 to 0.1 two places older
    };
    manualSettings();
    for (const auto& c : cases) {
        // Before the crossing the newest peaks sit one place earlier.
        state([&](DetectorState& s) {
            for (int i = 0; i < 11; ++i) s.halfCyclePeaks[i] = c.peaks[i];
            s.halfCyclePeaks[11] = s.halfCyclePeaks[12] = s.halfCyclePeaks[13] = 0.0f;
            s.strokeActive = false;
        });
        fx->detector.handleZeroCrossing();
        EXPECT_NEAR(fx->detector.peakGrowth, c.growth, 1e-6);
    }
    // Inside a stroke the value from before the stroke is kept.
    state([](DetectorState& s) {
        s.strokeActive = true;
        s.halfCyclePeaks[0] = 1.0f;
    });
    fx->detector.handleZeroCrossing();
    EXPECT_NEAR(fx->detector.peakGrowth, 0.2f, 1e-6);
}

TEST_F(PeakTracking, LobeStartAndEnd) {
    manualSettings();
    // A deep valley at position 10 moves the start up to it.
    state([](DetectorState& s) {
        s.valleyPos[0] = 10;
        s.valleyLevel[0] = 0.0f;
    });
    EXPECT_EQ(fx->detector.lobeStart(40, 0.5f), 10);
    // A shallow one leaves it near the crossing: (1 - 0.4 / 0.5) x 10 = 2.
    state([](DetectorState& s) { s.valleyLevel[0] = 0.4f; });
    EXPECT_EQ(fx->detector.lobeStart(40, 0.5f), 1);  // 0.2 x 10 in float is just below 2
    // A valley in the crossing sample itself is passed over.
    state([](DetectorState& s) {
        s.valleyPos[0] = 40;
        s.valleyPos[1] = 10;
        s.valleyLevel[1] = 0.0f;
    });
    EXPECT_EQ(fx->detector.lobeStart(40, 0.5f), 10);
    EXPECT_EQ(fx->detector.lobeEnd(40, 0.5f, 10), 40);  // fewer than five valleys

    // Five valleys, the newest in the crossing sample: the lobe ends early.
    const int32_t positions[5] = {40, 30, 20, 15, 5};
    state([&](DetectorState& s) {
        for (int k = 0; k < 5; ++k) {
            s.valleyPos[k] = positions[k];
            s.valleyLevel[k] = 0.1f;
        }
        s.valleyLevel[0] = 0.25f;
    });
    EXPECT_EQ(fx->detector.lobeEnd(40, 0.5f, 0), 20);  // (1 - 0.5) x 40
    EXPECT_EQ(fx->detector.lobeEnd(40, 0.5f, 40), 40);  // start not before the end

    // The first crossing after an onset: late onset in a loud half-cycle.
    justStarted(20);
    EXPECT_EQ(fx->detector.lobeStart(40, 0.5f), 20);
    EXPECT_FALSE(fx->detector.strokeJustStarted);
    // Early onset: the newest valley before it.
    justStarted(12);
    EXPECT_EQ(fx->detector.lobeStart(40, 0.5f), 5);
    // A soft half-cycle (not above five times the trigger level) uses the valley too.
    justStarted(20);
    EXPECT_EQ(fx->detector.lobeStart(40, 0.06f), 15);
}

TEST_F(PeakTracking, OnsetNeedsALevelStrictlyAboveTheTriggerMovingAwayFromZero) {
    manualSettings(0.01f);
    fx->setParameter(kGain1, 0.25f);  // input gain 2
    state([](DetectorState& s) { s.noiseFloor = 0.0015f; });
    const float trigger = fx->detector.thresh * fx->detector.inputGain + fx->detector.noiseFloor;
    EXPECT_NEAR(trigger, 0.0215f, 1e-8);
    const float above = std::nextafter(trigger, 1.0f);
    state([](DetectorState& s) { s.samplesSinceNote = 5000; });
    slopeAndArmed(0.001f, true);
    fx->detector.detectOnset(trigger, trigger);
    EXPECT_FALSE(fx->detector.strokeActive);
    slopeAndArmed(-0.001f, true);
    fx->detector.detectOnset(above, above);  // falling back towards zero
    EXPECT_FALSE(fx->detector.strokeActive);
    slopeAndArmed(0.001f, false);
    fx->detector.detectOnset(above, above);
    EXPECT_FALSE(fx->detector.strokeActive);
    state([](DetectorState& s) {
        s.armed = true;
        s.halfCycleSamples = 7;
    });
    fx->detector.detectOnset(above, above);
    EXPECT_TRUE(fx->detector.strokeActive);
    EXPECT_TRUE(fx->detector.strokeJustStarted);
    EXPECT_EQ(fx->detector.strokeStartPos, 7);
    fx->sendQueuedEvents();
    const auto notes = sentNotes(host);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].note, 2);
    EXPECT_EQ(notes[0].velocity, 7);
}

TEST_F(PeakTracking, EndStrokeClearsTheStrokeAndRestartsTheClocks) {
    manualSettings();
    state([](DetectorState& s) {
        s.strokeActive = true;
        s.strokePeak = 0.42f;
        s.strokeDirection = -1.0f;
        s.firstLobePeak = 0.2f;
        s.samplesSinceNote = s.samplesSinceStroke = 999;
        s.strokeHalfCycles = s.slowHalfCycles = s.refLobe = 3;
        s.resplitDone = true;
        s.decaySlowCount = s.decayFastCount = 2;
        s.lastNoteLevel = 0.3f;
    });
    fx->detector.endStroke();
    EXPECT_FALSE(fx->detector.strokeActive);
    EXPECT_EQ(fx->detector.strokePeak, 0.0f);
    EXPECT_EQ(fx->detector.strokeDirection, 0.0f);
    EXPECT_EQ(fx->detector.firstLobePeak, 0.0f);
    EXPECT_EQ(fx->detector.samplesSinceNote, 0);
    EXPECT_EQ(fx->detector.samplesSinceStroke, 0);
    EXPECT_EQ(fx->detector.strokeHalfCycles + fx->detector.slowHalfCycles + fx->detector.refLobe, 0);
    EXPECT_FALSE(fx->detector.resplitDone);
    EXPECT_EQ(fx->detector.decaySlowCount + fx->detector.decayFastCount, 0);
    EXPECT_FLOAT_EQ(fx->detector.lastNoteLevel, 0.3f);
    fx->sendQueuedEvents();
    const auto notes = sentNotes(host);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].note, 17);
    EXPECT_EQ(notes[0].velocity, 42);
}

}  // namespace
