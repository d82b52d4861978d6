// Auto Input learning: threshold and arming from steady noise, scan length, hit
// decay; first on state set up by hand, then on a whole take.
#include <algorithm>
#include <cmath>
#include <random>

#include "detection_fixture.h"
#include "engine/decay_learning.h"

namespace {

class AutoInput : public DetectionTest {
protected:
    void SetUp() override {
        DetectionTest::SetUp();
        fx->setParameter(kDebug, 1.0f);
        fx->setParameter(kGain1, 0.0f);  // input gain 1
        fx->setParameter(kThresh, 0.0f);
        state([](DetectorState& s) { s.noiseFloor = 0.003f; });
        host.clear();
    }
    void peaks(float newest, float rest) {
        state([&](DetectorState& s) {
            s.halfCyclePeaks[0] = 0.0f;
            s.halfCyclePeaks[1] = newest;
            for (int i = 2; i < 14; ++i) s.halfCyclePeaks[i] = rest;
        });
    }
    // The ringing after a stroke of 0.5 with the start decay of 0.02 per ms.
    void afterStroke(float peak, float tp, int32_t samplesSinceStroke = 6615) {
        state([&](DetectorState& s) {
            s.lastNoteLevel = 0.5f;
            s.samplesSinceStroke = samplesSinceStroke;
            s.halfCyclePeaks[1] = peak;
            s.peakTime = tp;
        });
    }
    void quietFor(int32_t samplesSinceNote) {
        state([&](DetectorState& s) { s.samplesSinceNote = samplesSinceNote; });
    }
    void setArmed(bool armed) {
        state([&](DetectorState& s) { s.armed = armed; });
    }
};

TEST_F(AutoInput, SteadyNoiseSetsTheThresholdAndArms) {
    peaks(0.01f, 0.01f);
    quietFor(22051);  // just over 500 ms
    fx->detector.learnNoiseThreshold();
    EXPECT_TRUE(fx->detector.armed);
    EXPECT_FLOAT_EQ(fx->detector.thresh, 0.01f);
    ASSERT_EQ(automated(kThresh).size(), 1u);
    EXPECT_FLOAT_EQ(automated(kThresh)[0], 0.01f);
}

TEST_F(AutoInput, OneLoudPeakAmongNoiseTeachesNothing) {
    for (bool armedBefore : {false, true}) {
        host.clear();
        setArmed(armedBefore);
        peaks(0.1f, 0.01f);  // ratio 6.36
        quietFor(30000);
        fx->detector.learnNoiseThreshold();
        EXPECT_EQ(fx->detector.armed, armedBefore);
        EXPECT_TRUE(automated(kThresh).empty());
    }
}

TEST_F(AutoInput, SilenceDisarms) {
    setArmed(true);
    peaks(0.0f, 0.0f);
    quietFor(30000);
    fx->detector.learnNoiseThreshold();
    EXPECT_FALSE(fx->detector.armed);
}

TEST_F(AutoInput, NoiseLearningWaitsHalfASecondAndSkipsStrokes) {
    peaks(0.01f, 0.01f);
    quietFor(22050);  // exactly 500 ms: not yet
    fx->detector.learnNoiseThreshold();
    EXPECT_FALSE(fx->detector.armed);
    // A stroke that began after a long quiet: its ringing is not noise.
    state([](DetectorState& s) {
        s.samplesSinceNote = 50000;
        s.strokeActive = true;
    });
    fx->detector.learnNoiseThreshold();
    EXPECT_FALSE(fx->detector.armed);
    EXPECT_TRUE(automated(kThresh).empty());
}

TEST_F(AutoInput, PeakAboveTheDecayModelAdoptsItsRateAtOnce) {
    afterStroke(0.105f, 100.0f);  // M 0.0707, N -0.0343, R -0.486, d 0.01575
    fx->detector.learnScanLengthAndDecay();
    ASSERT_EQ(automated(kHitDecay).size(), 1u);
    EXPECT_NEAR(automated(kHitDecay)[0], 0.01575f, 2e-5);
    EXPECT_FLOAT_EQ(fx->detector.decayCoeff, -automated(kHitDecay)[0]);
    fx->sendQueuedEvents();
    const auto notes = sentNotes(host);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].note, 23);
    EXPECT_EQ(notes[0].velocity, 10);  // trunc(31.5 - 21.2)
    EXPECT_EQ(notes[0].extra, 236);    // -20, low byte
}

TEST_F(AutoInput, ImplausibleRateChangesNothing) {
    afterStroke(0.25f, 50.0f);  // d 0.01398
    fx->detector.learnScanLengthAndDecay();
    EXPECT_TRUE(automated(kHitDecay).empty());
    EXPECT_FLOAT_EQ(fx->detector.decayCoeff, -0.02f);
}

TEST_F(AutoInput, ElevenPeaksBelowTheModelMoveTheDecayAQuarterWay) {
    for (int i = 0; i < 10; ++i) {
        afterStroke(0.04f, 100.0f);  // N 0.0307, R 0.434, d 0.02564
        fx->detector.learnScanLengthAndDecay();
    }
    EXPECT_TRUE(automated(kHitDecay).empty());
    EXPECT_EQ(fx->detector.decaySlowCount, 10);
    afterStroke(0.04f, 100.0f);
    fx->detector.learnScanLengthAndDecay();
    ASSERT_EQ(automated(kHitDecay).size(), 1u);
    EXPECT_NEAR(automated(kHitDecay)[0], (0.02564f + 0.06f) / 4.0f, 2e-5);
    EXPECT_EQ(fx->detector.decaySlowCount, 0);
}

TEST_F(AutoInput, LouderPeakSoonAfterAStrokeLengthensTheScan) {
    afterStroke(0.6f, 3.0f, 220);  // 5 ms after a stroke of 0.5
    fx->detector.learnScanLengthAndDecay();
    ASSERT_EQ(automated(kCyclesToScan).size(), 1u);
    EXPECT_FLOAT_EQ(automated(kCyclesToScan)[0], 0.125f);
    EXPECT_EQ(fx->detector.cyclesToScan, 3);
    EXPECT_TRUE(automated(kHitDecay).empty());

    fx->setParameter(kCyclesToScan, valueFromCycles(10));
    afterStroke(0.6f, 3.0f, 220);
    fx->detector.learnScanLengthAndDecay();
    EXPECT_FLOAT_EQ(automated(kCyclesToScan).back(), 1.0f);
    EXPECT_EQ(fx->detector.cyclesToScan, 10);
}

TEST_F(AutoInput, NoLearningAfterThreeHundredMillisecondsOrWithAutoInputOff) {
    afterStroke(0.105f, 100.0f, 13231);  // 300.02 ms
    fx->detector.learnScanLengthAndDecay();
    fx->setParameter(kCalInput, 0.0f);
    afterStroke(0.105f, 100.0f);
    fx->detector.learnScanLengthAndDecay();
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
    EXPECT_TRUE(fx->detector.armed);
    ASSERT_FALSE(automated(kThresh).empty());
    EXPECT_GT(fx->detector.thresh, 0.0017f);
    EXPECT_LE(fx->detector.thresh, 0.002f);
    EXPECT_TRUE(triggerNotes(host).empty());

    run(std::vector<float>(take.begin() + 44100 * 7 / 10, take.end()));
    const auto notes = triggerNotes(host);
    ASSERT_EQ(notes.size(), 4u);
    // While calibrating, every positive stroke is a side-stick; its gain maps
    // the loudest to the maximum.
    EXPECT_EQ(notes[0].note, 37);
    EXPECT_EQ(notes[0].velocity, 127);
    EXPECT_NEAR(fx->detector.inputGain, 2.0f, 0.02f);  // 1 / (0.5 + the noise on top)
    for (size_t i = 1; i < notes.size(); ++i) EXPECT_EQ(notes[i].note, 38) << i;
    EXPECT_NEAR(notes[1].velocity, mapVelocity(0.6f, 1, 127, 0.5f), 1);

    const auto scan = automated(kCyclesToScan);
    ASSERT_FALSE(scan.empty());
    EXPECT_FLOAT_EQ(scan.back(), 0.125f);
    EXPECT_EQ(fx->detector.cyclesToScan, 3);
    // The slow ringing teaches a slower decay at once; the noise after the
    // strokes, well below the model, later moves it faster again step by step.
    const auto decay = automated(kHitDecay);
    ASSERT_GE(decay.size(), 2u);
    EXPECT_FLOAT_EQ(decay[0], 0.02f);  // switching Auto Input on
    EXPECT_GT(decay[1], 0.015f);
    EXPECT_LT(decay[1], 0.02f);
}

}  // namespace

namespace {

// The threshold step written out literally, to hold the engine's shortcut to it.
struct RuleOutcome {
    bool automates;
    float threshold;
    bool disarms;
};
RuleOutcome literalNoiseRule(const float (&peaks)[14], float gain) {
    float sum = 0.0f, loudest = 0.0f;
    for (float p : peaks) {
        const float v = p / gain;
        sum += v;
        if (v > loudest) loudest = v;
    }
    const float mean = sum / 14.0f;
    const bool automates = static_cast<double>(loudest) > 0.000001 && loudest / mean < 2.0f;
    return {automates, loudest, static_cast<double>(loudest) < 0.000001};
}

TEST_F(AutoInput, ThresholdStepMatchesTheLiteralRuleEverywhere) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> gains(1.0f, 5.0f);
    int exactBoundaryCases = 0, boundarySteady = 0, boundaryNot = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        float peaks[14] = {};
        const float scale = std::pow(10.0f, -7.0f + 7.0f * unit(rng));
        for (int i = 1; i < 14; ++i) peaks[i] = scale * (0.5f + 0.5f * unit(rng));
        if (trial % 3 == 0) {
            // Put the loudest right at twice the mean, give or take a few units in the last place.
            float rest = 0.0f;
            for (int i = 2; i < 14; ++i) rest += peaks[i];
            float p = rest / 6.0f;  // 14 p / (p + rest) = 2
            for (int k = trial % 7 - 3; k != 0; k += k > 0 ? -1 : 1) p = std::nextafter(p, k > 0 ? 1.0f : 0.0f);
            peaks[1] = p;
            ++exactBoundaryCases;
        }
        if (trial % 11 == 0) std::fill(std::begin(peaks), std::end(peaks), 0.0f);
        // The gain as the parameter sets it (within a unit in the last place of the drawn one).
        const float gain = trial % 5 == 0 ? 1.0f : gainFromValue(valueFromGain(gains(rng)));

        host.clear();
        fx->setParameter(kGain1, valueFromGain(gain));
        fx->setParameter(kThresh, -1.0f);
        state([&](DetectorState& s) {
            s.armed = false;
            std::copy(std::begin(peaks), std::end(peaks), s.halfCyclePeaks);
            s.samplesSinceNote = 30000;
        });
        fx->detector.learnNoiseThreshold();
        const RuleOutcome rule = literalNoiseRule(peaks, gain);
        ASSERT_EQ(!automated(kThresh).empty(), rule.automates) << "trial " << trial;
        if (rule.automates) {
            ASSERT_EQ(fx->detector.thresh, rule.threshold) << "trial " << trial;
        }
        if (trial % 3 == 0 && trial % 11 != 0) ++(rule.automates ? boundarySteady : boundaryNot);
        ASSERT_EQ(fx->detector.armed, rule.automates) << "trial " << trial;
        if (rule.disarms) {
            setArmed(true);
            fx->detector.learnNoiseThreshold();
            ASSERT_FALSE(fx->detector.armed) << "trial " << trial;
        }
    }
    EXPECT_GT(exactBoundaryCases, 1000);
    EXPECT_GT(boundarySteady, 100);  // both sides of the limit were reached
    EXPECT_GT(boundaryNot, 100);
}

}  // namespace

namespace {

// The scan-length and hit-decay step written out literally: every quantity
// computed before any test.
struct DecayState {
    int32_t slow, fast;
    std::vector<std::pair<VstInt32, float>> automation;
};
DecayState literalDecayRule(float tS, float tp, float p1, float last, float th, float nf, float coeff, int32_t scan,
                            int32_t slow, int32_t fast) {
    DecayState out{slow, fast, {}};
    if (!(tS > 0.01f && tS < 300.0f)) return out;
    const float model = ::powf(2.71828f, tp * coeff) * last + th + nf;
    const float n = model - p1;
    const float r = n / model;
    const float d = -::logf(p1 / last - th - nf) / tp;
    if (tS < 10.0f && static_cast<double>(p1) > static_cast<double>(last) * 1.15 && last != 0.0f) {
        float v = static_cast<float>(scan - 1) * 0.125f;
        out.automation.push_back({kCyclesToScan, v > 1.0f ? 1.0f : v});
        return out;
    }
    const double dd = d;
    if (n < 0.0f && dd > 0.015 && dd < 0.1 && std::fabs(static_cast<double>(n)) > 0.015) {
        out.fast = std::fabs(static_cast<double>(r)) > 0.2 ? out.fast + 1 : 0;
        if (out.fast > 0) {
            out.automation.push_back({kHitDecay, d});
            out.fast = 0;
        }
    }
    if (n > 0.0f && dd > 0.015 && dd < 0.1 && std::fabs(static_cast<double>(n)) > 0.03) {
        out.slow = std::fabs(static_cast<double>(r)) > 0.3 ? out.slow + 1 : 0;
        if (out.slow > 10) {
            out.automation.push_back({kHitDecay, (d - 3.0f * coeff) * 0.25f});
            out.slow = 0;
        }
    }
    return out;
}

TEST_F(AutoInput, DecayStepMatchesTheLiteralRuleEverywhere) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int adjustments = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        const float last = trial % 13 == 0 ? 0.0f : 0.05f + unit(rng);
        const float tp = trial % 17 == 0 ? 0.0f : 300.0f * unit(rng);
        float p1 = last * std::exp(-0.05f * tp * unit(rng)) * (0.5f + unit(rng));
        const int32_t samples = static_cast<int32_t>(unit(rng) * 14000.0f);
        fx->setParameter(kGain1, unit(rng));  // input gain 1 + 4 v
        fx->setParameter(kThresh, 0.004f * unit(rng));
        const float noiseFloor = static_cast<float>(0.003 / static_cast<double>(fx->detector.inputGain));
        fx->setParameter(kHitDecay, 0.01f + 0.08f * unit(rng));  // the decay coefficient is its negative
        fx->setParameter(kCyclesToScan, valueFromCycles(2 + trial % 9));
        state([&](DetectorState& s) {
            s.noiseFloor = noiseFloor;
            s.decaySlowCount = trial % 12;
            s.decayFastCount = 0;
        });
        if (trial % 3 == 0) {
            // A peak whose measured rate lies on, or within a few parts in a
            // million of, the edges of the plausible rates (0.015 and 0.1 per ms).
            const double edge = trial % 2 ? 0.015 : 0.1;
            const double rate = edge * (1.0 + 1e-6 * static_cast<double>(trial % 11 - 5));
            const double th = static_cast<double>(fx->detector.thresh * fx->detector.inputGain);
            p1 = static_cast<float>((std::exp(-rate * static_cast<double>(tp)) + th +
                                     static_cast<double>(fx->detector.noiseFloor)) *
                                    static_cast<double>(last));
        }
        state([&](DetectorState& s) {
            s.lastNoteLevel = last;
            s.peakTime = tp;
            s.halfCyclePeaks[1] = p1;
            s.samplesSinceStroke = samples;
        });

        const float tS = static_cast<float>(static_cast<double>(samples) / fx->detector.samplesPerMs);
        const DecayState want =
            literalDecayRule(tS, tp, p1, last, fx->detector.thresh * fx->detector.inputGain, fx->detector.noiseFloor, fx->detector.decayCoeff,
                             fx->detector.cyclesToScan, fx->detector.decaySlowCount, fx->detector.decayFastCount);
        host.clear();
        fx->detector.learnScanLengthAndDecay();
        fx->deliverEvents();
        auto got = host.automation();
        ASSERT_EQ(got.size(), want.automation.size()) << "trial " << trial;
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].first, want.automation[i].first) << "trial " << trial;
            ASSERT_EQ(got[i].second, want.automation[i].second) << "trial " << trial;
        }
        ASSERT_EQ(fx->detector.decaySlowCount, want.slow) << "trial " << trial;
        ASSERT_EQ(fx->detector.decayFastCount, want.fast) << "trial " << trial;
        adjustments += static_cast<int>(got.size());
    }
    EXPECT_GT(adjustments, 500);
}

// The tests that change nothing, which the quiet run makes before it writes
// its counters back and the step makes before its power and logarithm, say no
// only where the literal rule changes nothing either: on random strokes and
// peaks, and on peaks placed at the far limits around the exact model and at
// the edges of the plausible rates.
TEST(DecayLearningTests, SayNoOnlyWhereTheLiteralRuleChangesNothing) {
    std::mt19937 rng(29);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int refused = 0, acting = 0, edges = 0;
    for (int trial = 0; trial < 200000; ++trial) {
        const float last = trial % 13 == 0 ? 0.0f : 0.02f + unit(rng);
        const float tp = trial % 17 == 0 ? 0.0f : trial % 19 == 0 ? -unit(rng) : 300.0f * unit(rng);
        const float th = 0.02f * unit(rng) * unit(rng);
        const float nf = 0.003f / (1.0f + 4.0f * unit(rng));
        const float coeff = -(0.01f + 0.09f * unit(rng));
        float p1 = last * std::exp(-0.05f * tp * unit(rng)) * (0.5f + unit(rng));
        if (trial % 4 == 1) {
            // At the distance from the exact model where a peak turns far.
            const float model = ::powf(2.71828f, tp * coeff) * last + th + nf;
            const double far = trial % 8 == 1 ? -0.015 : 0.03;
            const double scale = 1.0 + 1e-7 * static_cast<double>(static_cast<int>(trial % 41) - 20);
            p1 = static_cast<float>(static_cast<double>(model) - far * scale);
            ++edges;
        } else if (trial % 4 == 3) {
            // At a measured rate on an edge of the plausible rates.
            const double rate = (trial % 8 == 3 ? 0.015 : 0.1) * (1.0 + 1e-6 * static_cast<double>(trial % 11 - 5));
            p1 = static_cast<float>((std::exp(-rate * static_cast<double>(tp)) + th + nf) * static_cast<double>(last));
            ++edges;
        }
        const int32_t slow = trial % 12, fast = trial % 2;
        // tS of 100 ms: the scan-length step cannot act, the decay part alone decides.
        const DecayState want = literalDecayRule(100.0f, tp, p1, last, th, nf, coeff, 4, slow, fast);
        const bool changes = !want.automation.empty() || want.slow != slow || want.fast != fast;
        const bool may = decay_learning::mayMoveDecay(p1, tp, {last, th, nf, coeff});
        if (changes) {
            ASSERT_TRUE(may) << "trial " << trial << ": p1 " << p1 << " tp " << tp << " last " << last;
            ++acting;
        }
        if (!may) ++refused;
    }
    EXPECT_GT(edges, 90000);
    EXPECT_GT(acting, 20000);
    EXPECT_GT(refused, 50000);
}

}  // namespace
