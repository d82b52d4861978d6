// Auto Input learning: threshold and arming from steady noise, scan length, hit
// decay; first on state set up by hand, then on a whole take.
#include "detection_fixture.h"

namespace {

class AutoInput : public DetectionTest {
protected:
    void SetUp() override {
        DetectionTest::SetUp();
        fx->setParameter(kDebug, 1.0f);
        fx->inputGain = 1.0f;
        fx->noiseFloor = 0.003f;
        fx->thresh = 0.0f;
        host.clear();
    }
    void peaks(float newest, float rest) {
        fx->halfCyclePeaks[0] = 0.0f;
        fx->halfCyclePeaks[1] = newest;
        for (int i = 2; i < 14; ++i) fx->halfCyclePeaks[i] = rest;
    }
    // The ringing after a stroke of 0.5 with the start decay of 0.02 per ms.
    void afterStroke(float peak, float tp, int32_t samplesSinceStroke = 6615) {
        fx->lastNoteLevel = 0.5f;
        fx->samplesSinceStroke = samplesSinceStroke;
        fx->halfCyclePeaks[1] = peak;
        fx->peakTime = tp;
    }
};

TEST_F(AutoInput, SteadyNoiseSetsTheThresholdAndArms) {
    peaks(0.01f, 0.01f);
    fx->samplesSinceNote = 22051;  // just over 500 ms
    fx->learnNoiseThreshold();
    EXPECT_TRUE(fx->armed);
    EXPECT_FLOAT_EQ(fx->thresh, 0.01f);
    ASSERT_EQ(automated(kThresh).size(), 1u);
    EXPECT_FLOAT_EQ(automated(kThresh)[0], 0.01f);
}

TEST_F(AutoInput, OneLoudPeakAmongNoiseTeachesNothing) {
    for (bool armedBefore : {false, true}) {
        host.clear();
        fx->armed = armedBefore;
        peaks(0.1f, 0.01f);  // ratio 6.36
        fx->samplesSinceNote = 30000;
        fx->learnNoiseThreshold();
        EXPECT_EQ(fx->armed, armedBefore);
        EXPECT_TRUE(automated(kThresh).empty());
    }
}

TEST_F(AutoInput, SilenceDisarms) {
    fx->armed = true;
    peaks(0.0f, 0.0f);
    fx->samplesSinceNote = 30000;
    fx->learnNoiseThreshold();
    EXPECT_FALSE(fx->armed);
}

TEST_F(AutoInput, NoiseLearningWaitsHalfASecondAndSkipsStrokes) {
    peaks(0.01f, 0.01f);
    fx->samplesSinceNote = 22050;  // exactly 500 ms: not yet
    fx->learnNoiseThreshold();
    EXPECT_FALSE(fx->armed);
    // A stroke that began after a long quiet: its ringing is not noise.
    fx->samplesSinceNote = 50000;
    fx->strokeActive = true;
    fx->learnNoiseThreshold();
    EXPECT_FALSE(fx->armed);
    EXPECT_TRUE(automated(kThresh).empty());
}

TEST_F(AutoInput, PeakAboveTheDecayModelAdoptsItsRateAtOnce) {
    afterStroke(0.105f, 100.0f);  // M 0.0707, N -0.0343, R -0.486, d 0.01575
    fx->learnScanLengthAndDecay();
    ASSERT_EQ(automated(kHitDecay).size(), 1u);
    EXPECT_NEAR(automated(kHitDecay)[0], 0.01575f, 2e-5);
    EXPECT_FLOAT_EQ(fx->decayCoeff, -automated(kHitDecay)[0]);
    fx->sendQueuedEvents();
    const auto notes = sentNotes(host);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].note, 23);
    EXPECT_EQ(notes[0].velocity, 10);  // trunc(31.5 - 21.2)
    EXPECT_EQ(notes[0].extra, 236);    // -20, low byte
}

TEST_F(AutoInput, ImplausibleRateChangesNothing) {
    afterStroke(0.25f, 50.0f);  // d 0.01398
    fx->learnScanLengthAndDecay();
    EXPECT_TRUE(automated(kHitDecay).empty());
    EXPECT_FLOAT_EQ(fx->decayCoeff, -0.02f);
}

TEST_F(AutoInput, ElevenPeaksBelowTheModelMoveTheDecayAQuarterWay) {
    for (int i = 0; i < 10; ++i) {
        afterStroke(0.04f, 100.0f);  // N 0.0307, R 0.434, d 0.02564
        fx->learnScanLengthAndDecay();
    }
    EXPECT_TRUE(automated(kHitDecay).empty());
    EXPECT_EQ(fx->decaySlowCount, 10);
    afterStroke(0.04f, 100.0f);
    fx->learnScanLengthAndDecay();
    ASSERT_EQ(automated(kHitDecay).size(), 1u);
    EXPECT_NEAR(automated(kHitDecay)[0], (0.02564f + 0.06f) / 4.0f, 2e-5);
    EXPECT_EQ(fx->decaySlowCount, 0);
}

TEST_F(AutoInput, LouderPeakSoonAfterAStrokeLengthensTheScan) {
    afterStroke(0.6f, 3.0f, 220);  // 5 ms after a stroke of 0.5
    fx->learnScanLengthAndDecay();
    ASSERT_EQ(automated(kCyclesToScan).size(), 1u);
    EXPECT_FLOAT_EQ(automated(kCyclesToScan)[0], 0.125f);
    EXPECT_EQ(fx->cyclesToScan, 3);
    EXPECT_TRUE(automated(kHitDecay).empty());

    fx->cyclesToScan = 10;
    afterStroke(0.6f, 3.0f, 220);
    fx->learnScanLengthAndDecay();
    EXPECT_FLOAT_EQ(automated(kCyclesToScan).back(), 1.0f);
    EXPECT_EQ(fx->cyclesToScan, 10);
}

TEST_F(AutoInput, NoLearningAfterThreeHundredMillisecondsOrWithAutoInputOff) {
    afterStroke(0.105f, 100.0f, 13231);  // 300.02 ms
    fx->learnScanLengthAndDecay();
    fx->calInput = false;
    afterStroke(0.105f, 100.0f);
    fx->learnScanLengthAndDecay();
    EXPECT_TRUE(host.automation().empty());
}

// A whole take in the default program: steady noise, then strokes.
class AutoInputTake : public DetectionTest {
protected:
    std::vector<float> take = std::vector<float>();

    void addStroke(double atMs, const std::vector<Lobe>& lobes, float sign) {
        std::vector<float> stroke;
        appendStroke(stroke, lobes, sign);
        const size_t at = static_cast<size_t>(atMs * 44.1);
        if (take.size() < at + stroke.size()) take.resize(at + stroke.size(), 0.0f);
        for (size_t i = 0; i < stroke.size(); ++i) take[at + i] += stroke[i];
    }
};

TEST_F(AutoInputTake, ArmsOnSteadyNoiseThenTurnsStrokesIntoNotes) {
    fx->setParameter(kDebug, 1.0f);
    appendSteadyNoise(take, 44100 * 2, 0.002f);  // about -54 dBFS
    // Before half a second of noise nothing is armed: this stroke is lost.
    addStroke(300, ringing({30, 0.1f}, 30, 0.7f, 8), -1.0f);
    // The loudest stroke first: it calibrates the input gain to 2.
    addStroke(800, ringing({30, 0.5f}, 30, 0.7f, 8), 1.0f);
    // Rings out more slowly than the start decay of 0.02 per ms.
    addStroke(1100, ringing({30, 0.3f}, 30, 0.989f, 200), -1.0f);
    // Decided after three slow half-cycles, but a louder lobe follows at once.
    addStroke(1500, {{30, 0.2f}, {30, 0.15f}, {30, 0.12f}, {30, 0.1f}, {30, 0.3f}, {30, 0.1f}}, -1.0f);
    addStroke(1800, ringing({30, 0.25f}, 30, 0.7f, 8), -1.0f);

    run(std::vector<float>(take.begin(), take.begin() + 44100 * 7 / 10));  // 700 ms
    EXPECT_TRUE(fx->armed);
    ASSERT_FALSE(automated(kThresh).empty());
    EXPECT_GT(fx->thresh, 0.0017f);
    EXPECT_LE(fx->thresh, 0.002f);
    EXPECT_TRUE(triggerNotes(host).empty());

    run(std::vector<float>(take.begin() + 44100 * 7 / 10, take.end()));
    const auto notes = triggerNotes(host);
    ASSERT_EQ(notes.size(), 4u);
    // While calibrating, every positive stroke is a side-stick; its gain maps
    // the loudest to the maximum.
    EXPECT_EQ(notes[0].note, 37);
    EXPECT_EQ(notes[0].velocity, 127);
    EXPECT_NEAR(fx->inputGain, 2.0f, 0.02f);  // 1 / (0.5 + the noise on top)
    for (size_t i = 1; i < notes.size(); ++i) EXPECT_EQ(notes[i].note, 38) << i;
    EXPECT_NEAR(notes[1].velocity, mapVelocity(0.6f, 1, 127, 0.5f), 1);

    const auto scan = automated(kCyclesToScan);
    ASSERT_FALSE(scan.empty());
    EXPECT_FLOAT_EQ(scan.back(), 0.125f);
    EXPECT_EQ(fx->cyclesToScan, 3);
    // The slow ringing teaches a slower decay at once; the noise after the
    // strokes, well below the model, later moves it faster again step by step.
    const auto decay = automated(kHitDecay);
    ASSERT_GE(decay.size(), 2u);
    EXPECT_FLOAT_EQ(decay[0], 0.02f);  // switching Auto Input on
    EXPECT_GT(decay[1], 0.015f);
    EXPECT_LT(decay[1], 0.02f);
}

}  // namespace
