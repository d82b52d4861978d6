// Peak tracking: valleys, lobe measurement, the growth measure and the onset.
#include "detection_fixture.h"

namespace {

using PeakTracking = DetectionTest;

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
    fx->detector.armed = true;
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
        for (int i = 0; i < 11; ++i) fx->detector.halfCyclePeaks[i] = c.peaks[i];
        fx->detector.halfCyclePeaks[11] = fx->detector.halfCyclePeaks[12] = fx->detector.halfCyclePeaks[13] = 0.0f;
        fx->detector.strokeActive = false;
        fx->detector.handleZeroCrossing();
        EXPECT_NEAR(fx->detector.peakGrowth, c.growth, 1e-6);
    }
    // Inside a stroke the value from before the stroke is kept.
    fx->detector.strokeActive = true;
    fx->detector.halfCyclePeaks[0] = 1.0f;
    fx->detector.handleZeroCrossing();
    EXPECT_NEAR(fx->detector.peakGrowth, 0.2f, 1e-6);
}

TEST_F(PeakTracking, LobeStartAndEnd) {
    manualSettings();
    // A deep valley at position 10 moves the start up to it.
    fx->detector.valleyPos[0] = 10;
    fx->detector.valleyLevel[0] = 0.0f;
    EXPECT_EQ(fx->detector.lobeStart(40, 0.5f), 10);
    // A shallow one leaves it near the crossing: (1 - 0.4 / 0.5) x 10 = 2.
    fx->detector.valleyLevel[0] = 0.4f;
    EXPECT_EQ(fx->detector.lobeStart(40, 0.5f), 1);  // 0.2 x 10 in float is just below 2
    // A valley in the crossing sample itself is passed over.
    fx->detector.valleyPos[0] = 40;
    fx->detector.valleyPos[1] = 10;
    fx->detector.valleyLevel[1] = 0.0f;
    EXPECT_EQ(fx->detector.lobeStart(40, 0.5f), 10);
    EXPECT_EQ(fx->detector.lobeEnd(40, 0.5f, 10), 40);  // fewer than five valleys

    // Five valleys, the newest in the crossing sample: the lobe ends early.
    const int32_t positions[5] = {40, 30, 20, 15, 5};
    for (int k = 0; k < 5; ++k) {
        fx->detector.valleyPos[k] = positions[k];
        fx->detector.valleyLevel[k] = 0.1f;
    }
    fx->detector.valleyLevel[0] = 0.25f;
    EXPECT_EQ(fx->detector.lobeEnd(40, 0.5f, 0), 20);  // (1 - 0.5) x 40
    EXPECT_EQ(fx->detector.lobeEnd(40, 0.5f, 40), 40);  // start not before the end

    // The first crossing after an onset: late onset in a loud half-cycle.
    fx->detector.strokeJustStarted = true;
    fx->detector.strokeStartPos = 20;
    EXPECT_EQ(fx->detector.lobeStart(40, 0.5f), 20);
    EXPECT_FALSE(fx->detector.strokeJustStarted);
    // Early onset: the newest valley before it.
    fx->detector.strokeJustStarted = true;
    fx->detector.strokeStartPos = 12;
    EXPECT_EQ(fx->detector.lobeStart(40, 0.5f), 5);
    // A soft half-cycle (not above five times the trigger level) uses the valley too.
    fx->detector.strokeJustStarted = true;
    fx->detector.strokeStartPos = 20;
    EXPECT_EQ(fx->detector.lobeStart(40, 0.06f), 15);
}

TEST_F(PeakTracking, OnsetNeedsALevelStrictlyAboveTheTriggerMovingAwayFromZero) {
    manualSettings(0.01f);
    fx->detector.inputGain = 2.0f;
    fx->detector.noiseFloor = 0.0015f;
    const float trigger = fx->detector.thresh * fx->detector.inputGain + fx->detector.noiseFloor;
    EXPECT_NEAR(trigger, 0.0215f, 1e-8);
    const float above = std::nextafter(trigger, 1.0f);
    fx->detector.armed = true;
    fx->detector.samplesSinceNote = 5000;
    fx->detector.slope = 0.001f;
    fx->detector.detectOnset(trigger, trigger);
    EXPECT_FALSE(fx->detector.strokeActive);
    fx->detector.slope = -0.001f;
    fx->detector.detectOnset(above, above);  // falling back towards zero
    EXPECT_FALSE(fx->detector.strokeActive);
    fx->detector.slope = 0.001f;
    fx->detector.armed = false;
    fx->detector.detectOnset(above, above);
    EXPECT_FALSE(fx->detector.strokeActive);
    fx->detector.armed = true;
    fx->detector.halfCycleSamples = 7;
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
    fx->detector.strokeActive = true;
    fx->detector.strokePeak = 0.42f;
    fx->detector.strokeDirection = -1.0f;
    fx->detector.firstLobePeak = 0.2f;
    fx->detector.samplesSinceNote = fx->detector.samplesSinceStroke = 999;
    fx->detector.strokeHalfCycles = fx->detector.slowHalfCycles = fx->detector.refLobe = 3;
    fx->detector.resplitDone = true;
    fx->detector.decaySlowCount = fx->detector.decayFastCount = 2;
    fx->detector.lastNoteLevel = 0.3f;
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
