#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

#include "engine/decay_bounds.h"
#include "support/detector_setup.h"
#include "support/fake_host.h"

namespace {

struct OnsetCase {
    const char* what;
    float lastNoteLevel;
    float decayCoeff;
    bool autoInput;
    int32_t samplesSinceNote;  // at 44.1 kHz
    float a;
    bool qualifies;
};

class OnsetQualifies : public ::testing::Test {
protected:
    FakeHost host;
    std::unique_ptr<AGain> fx = host.makeEffect();

    bool run(const OnsetCase& c, float s) {
        // Auto Input first: switching it on starts what it learns again.
        fx->setParameter(kCalInput, c.autoInput ? 1.0f : 0.0f);
        fx->setParameter(kGain1, 0.0f);  // input gain 1
        fx->setParameter(kThresh, 0.0f);
        fx->setParameter(kHitDecay, -c.decayCoeff);  // the coefficient is the value's negative
        DetectorState::edit(fx->detector, [&](DetectorState& s) {
            s.noiseFloor = 0.003f;
            s.lastNoteLevel = c.lastNoteLevel;
            s.samplesSinceNote = c.samplesSinceNote;
        });
        return fx->detector.onsetQualifies(s);
    }
    // A stroke level, a decay rate, Auto Input, and a gain and threshold from
    // two numbers in 0..1; the noise floor that the gain gives.
    void randomState(float last, float coeff, bool autoInput, float gain01, float thresh01) {
        fx->setParameter(kCalInput, autoInput ? 1.0f : 0.0f);  // before what it resets
        fx->setParameter(kHitDecay, -coeff);
        fx->setParameter(kGain1, gain01);  // input gain 1 + 4 v
        fx->setParameter(kThresh, 0.01f * thresh01);
        const float noiseFloor = static_cast<float>(0.003 / static_cast<double>(fx->detector.inputGain));
        DetectorState::edit(fx->detector, [&](DetectorState& s) {
            s.lastNoteLevel = last;
            s.noiseFloor = noiseFloor;
        });
    }
};

TEST_F(OnsetQualifies, WorkedExampleAndEdges) {
    const OnsetCase cases[] = {
        // 25 ms after a stroke of 0.5 the envelope is 0.30627.
        {"margin passes", 0.5f, -0.02f, false, 1103, 0.32f, true},
        {"margin too small", 0.5f, -0.02f, false, 1103, 0.315f, false},
        {"hold-off", 0.5f, -0.02f, false, 441, 0.4f, false},
        {"loud retrigger in hold-off", 0.5f, -0.02f, false, 441, 1.6f, true},
        {"exactly three times is not loud", 0.5f, -0.02f, false, 441, 1.5f, false},
        {"just inside the hold-off", 0.5f, -0.02f, false, 1102, 1.2f, false},
        {"100 ms, above the envelope", 0.5f, -0.02f, false, 4410, 0.1f, true},
        {"100 ms, below the envelope", 0.5f, -0.02f, false, 4410, 0.05f, false},
        {"Auto Input: larger margin fails", 0.5f, -0.02f, true, 1103, 0.32f, false},
        {"Auto Input: larger margin passes", 0.5f, -0.02f, true, 1103, 0.36f, true},
        // No decay: a new stroke must clear the full previous level.
        {"no decay, below", 0.5f, 0.0f, false, 44100, 0.515f, false},
        {"no decay, above", 0.5f, 0.0f, false, 44100, 0.52f, true},
        // Nothing decided yet: the margin compares a itself, never a loud retrigger.
        {"fresh, below 0.015", 0.0f, -0.02f, false, 2000, 0.014f, false},
        {"fresh, above 0.015", 0.0f, -0.02f, false, 2000, 0.016f, true},
        {"fresh, inside the hold-off", 0.0f, -0.02f, false, 100, 0.9f, false},
        {"fresh, Auto Input, below 0.05", 0.0f, -0.02f, true, 2000, 0.04f, false},
        {"fresh, Auto Input, above 0.05", 0.0f, -0.02f, true, 2000, 0.06f, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c, c.a), c.qualifies) << c.what;
        EXPECT_EQ(run(c, -c.a), c.qualifies) << c.what << " (negative sample)";
    }
}

TEST_F(OnsetQualifies, ChangesNoState) {
    OnsetCase c{"", 0.5f, -0.02f, false, 1103, 0.32f, true};
    run(c, 0.32f);
    EXPECT_EQ(fx->detector.samplesSinceNote, 1103);
    EXPECT_FLOAT_EQ(fx->detector.lastNoteLevel, 0.5f);
    EXPECT_FALSE(fx->detector.strokeActive);
}

// The rule written out with powf at every sample, against the plug-in's test
// (which brackets the power first) over random states, with levels placed on,
// just beside and around the envelope and the margin.
bool literalOnsetRule(float s, float last, float t, float floorLevel, float nf, float coeff, bool autoInput) {
    const float a = static_cast<float>(std::fabs(static_cast<double>(s)));
    if (last > 0.0f && a > 3.0f * last) return true;
    if (t < 25.0f) return false;
    const float env = ::powf(2.71828f, t * coeff) * last + floorLevel + nf;
    if (a <= env) return false;
    const float excess = a - env + floorLevel + nf;
    return static_cast<double>(excess) > (autoInput ? 0.05 : 0.015);
}

TEST_F(OnsetQualifies, MatchesTheLiteralRuleEverywhere) {
    std::mt19937 rng(41);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int accepted = 0, rejected = 0;
    for (int trial = 0; trial < 40000; ++trial) {
        const float last = trial % 11 == 0 ? 0.0f : 2.0f * unit(rng) * unit(rng);
        const float coeff = trial % 29 == 0 ? 0.01f * unit(rng) : -0.12f * unit(rng);
        fx->setParameter(kCalInput, trial % 2 == 0 ? 1.0f : 0.0f);  // before what it resets
        fx->setParameter(kHitDecay, -coeff);
        fx->setParameter(kGain1, unit(rng));  // input gain 1 + 4 v
        fx->setParameter(kThresh, 0.01f * unit(rng));
        const float noiseFloor = static_cast<float>(0.003 / static_cast<double>(fx->detector.inputGain));
        const auto sinceNote = static_cast<int32_t>(unit(rng) * (trial % 3 == 0 ? 4000.0f : 300000.0f));
        DetectorState::edit(fx->detector, [&](DetectorState& s) {
            s.lastNoteLevel = last;
            s.noiseFloor = noiseFloor;
            s.samplesSinceNote = sinceNote;
        });
        const float t =
            static_cast<float>(static_cast<double>(static_cast<float>(fx->detector.samplesSinceNote)) / fx->detector.samplesPerMs);
        const float floorLevel = fx->detector.thresh * fx->detector.inputGain;
        const float env = ::powf(2.71828f, t * coeff) * last + floorLevel + fx->detector.noiseFloor;
        const float margin = fx->detector.calInput ? 0.05f : 0.015f;
        float a = 0.0f;
        switch (trial % 5) {
            case 0: a = env; break;
            case 1: a = std::nextafter(env, 10.0f); break;
            case 2: a = env + margin - floorLevel - fx->detector.noiseFloor; break;
            case 3: a = std::nextafter(env + margin - floorLevel - fx->detector.noiseFloor, trial % 2 ? 10.0f : 0.0f); break;
            default: a = env * (0.9f + 0.2f * unit(rng)) + margin * (unit(rng) - 0.5f); break;
        }
        const float s = trial % 4 == 0 ? -a : a;
        const bool want = literalOnsetRule(s, last, t, floorLevel, fx->detector.noiseFloor, coeff, fx->detector.calInput);
        ASSERT_EQ(fx->detector.onsetQualifies(s), want) << "trial " << trial;
        (want ? accepted : rejected)++;
    }
    EXPECT_GT(accepted, 5000);
    EXPECT_GT(rejected, 5000);
}

// The quiet run skips the test for levels at or below the floor of its last
// sample: the decay table must fall from entry to entry for that, and no level
// at or just below the floor may pass at any earlier count, on random states
// and at the counts around the hold-off and the bracket's end.
TEST_F(OnsetQualifies, NothingAtOrBelowTheFloorOfALaterCountPasses) {
    for (int k = 1; k < decay_bounds::kSteps; ++k) {
        ASSERT_LE(decay_bounds::kTable.below[k], decay_bounds::kTable.below[k - 1]) << k;
        ASSERT_LE(decay_bounds::kTable.above[k], decay_bounds::kTable.above[k - 1]) << k;
    }
    std::mt19937 rng(43);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int tested = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        const float last = trial % 13 == 0 ? 0.0f : 2.0f * unit(rng) * unit(rng);
        const float coeff = trial % 17 == 0 ? 0.0f : -0.12f * unit(rng);
        const float gain01 = unit(rng);
        randomState(last, coeff, trial % 2 == 0, gain01, unit(rng));
        const int32_t latest = trial % 3 == 0 ? 1100 + static_cast<int32_t>(unit(rng) * 100.0f)  // near 25 ms
                                              : static_cast<int32_t>(unit(rng) * 300000.0f);
        const float floor = fx->detector.onsetFloorUntil(latest);
        if (floor == -INFINITY) continue;
        const int32_t counts[] = {latest, latest - 1, latest - 600, latest / 2, 1103, 1102};
        for (int32_t count : counts) {
            if (count < 0 || count > latest) continue;
            for (float a : {floor, std::nextafter(floor, 0.0f), floor * unit(rng)}) {
                if (last > 0.0f && a > 3.0f * last) continue;  // passes at once, whatever the floor
                for (float s : {a, -a}) ASSERT_FALSE(fx->detector.onsetQualifiesAt(s, count)) << trial << " " << count;
                ++tested;
            }
        }
    }
    EXPECT_GT(tested, 50000);
}

// Between strokes the margin sets the floor: it is the last level whose excess
// over the bracket's lower end at the latest count stays within the margin,
// never under that lower end, found to the last bit.
// The floor at `latest` for the detector's state is the higher of the
// bracket's lower end and the edge of the margin over it; counts which of
// the two it was.
struct FloorEdges {
    int marginDecides = 0, lowerEndDecides = 0;
};
void expectFloorIsTheEdge(const Detector& d, int32_t latest, FloorEdges& edges, int trial) {
    const float floor = d.onsetFloorUntil(latest);
    const float t = static_cast<float>(static_cast<double>(static_cast<float>(latest)) / d.samplesPerMs);
    decay_bounds::Bracket power;
    if (!decay_bounds::bracket(t * d.decayCoeff, power)) {
        ASSERT_EQ(floor, -INFINITY) << trial;
        return;
    }
    const float floorLevel = d.thresh * d.inputGain;
    const float nf = d.noiseFloor;
    const float lowest = power.lo * d.lastNoteLevel + floorLevel + nf;
    const double margin = d.calInput ? 0.05 : 0.015;
    auto excess = [&](float a) { return static_cast<double>(a - lowest + floorLevel + nf); };
    ASSERT_GE(floor, lowest) << trial;
    if (floor == lowest) {
        ASSERT_TRUE(excess(floor) > margin || excess(std::nextafter(floor, INFINITY)) > margin) << trial;
        ++edges.lowerEndDecides;
    } else {
        ASSERT_LE(excess(floor), margin) << trial;
        ASSERT_GT(excess(std::nextafter(floor, INFINITY)), margin) << trial;
        ++edges.marginDecides;
    }
}

TEST_F(OnsetQualifies, TheFloorIsTheEdgeOfTheMarginOverTheBracketsLowerEnd) {
    std::mt19937 rng(44);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    FloorEdges edges;
    for (int trial = 0; trial < 20000; ++trial) {
        const float last = trial % 11 == 0 ? 0.0f : 2.0f * unit(rng) * unit(rng);
        const float coeff = trial % 7 == 0 ? 0.0f : -0.05f * unit(rng) * unit(rng);
        randomState(last, coeff, trial % 2 == 0, unit(rng), unit(rng));
        const int32_t latest = static_cast<int32_t>(unit(rng) * 100000.0f);
        expectFloorIsTheEdge(fx->detector, latest, edges, trial);
    }
    EXPECT_GT(edges.marginDecides, 5000);
    EXPECT_GT(edges.lowerEndDecides, 0);
}

// The edge of the margin is kept for the levels it was found for: asked
// again, the floor must be what a detector that never kept one finds, after
// each input of the edge changed alone (the threshold by a few float steps,
// the noise floor by one, the bracket's lower end with the last stroke, the
// margin with Auto Input) and where none changed.
TEST_F(OnsetQualifies, TheKeptEdgeFollowsEveryInputOfIt) {
    std::mt19937 rng(45);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto expectFreshFloor = [&](int32_t latest, int trial) {
        const Detector& d = fx->detector;
        const auto fresh = std::make_unique<Detector>();  // it kept nothing yet
        fresh->samplesPerMs = d.samplesPerMs;
        fresh->lastNoteLevel = d.lastNoteLevel;
        fresh->decayCoeff = d.decayCoeff;
        fresh->thresh = d.thresh;
        fresh->inputGain = d.inputGain;
        fresh->noiseFloor = d.noiseFloor;
        fresh->calInput = d.calInput;
        const float expected = fresh->onsetFloorUntil(latest);
        ASSERT_EQ(std::bit_cast<uint32_t>(d.onsetFloorUntil(latest)), std::bit_cast<uint32_t>(expected)) << trial;
    };
    for (int trial = 0; trial < 4000; ++trial) {
        // Half of them after a loud stroke not long ago: the lower end lies
        // far above the threshold's level, whose steps then mostly leave it.
        const bool loud = trial % 2 == 0;
        const float last = loud ? 1.0f + unit(rng) : 2.0f * unit(rng) * unit(rng);
        const float coeff = loud ? -0.01f * unit(rng) : -0.05f * unit(rng) * unit(rng);
        const bool autoInput = trial % 4 < 2;
        const float gain01 = unit(rng), thresh01 = unit(rng);
        const int32_t latest = static_cast<int32_t>(unit(rng) * (loud ? 2000.0f : 100000.0f));
        randomState(last, coeff, autoInput, gain01, thresh01);
        expectFreshFloor(latest, trial);
        expectFreshFloor(latest, trial);  // the same levels again
        Detector& d = fx->detector;
        const float thresh = d.thresh;
        for (int k = 0; k < 8; ++k) d.thresh = std::nextafter(d.thresh, 0.0f);
        expectFreshFloor(latest, trial);
        d.thresh = thresh;
        expectFreshFloor(latest, trial);
        const float nf = d.noiseFloor;
        DetectorState::edit(d, [&](DetectorState& s) { s.noiseFloor = std::nextafter(nf, INFINITY); });
        expectFreshFloor(latest, trial);
        DetectorState::edit(d, [&](DetectorState& s) { s.noiseFloor = nf; });
        expectFreshFloor(latest, trial);
        DetectorState::edit(d, [&](DetectorState& s) { s.lastNoteLevel = 0.5f * last; });  // the lower end alone
        expectFreshFloor(latest, trial);
        DetectorState::edit(d, [&](DetectorState& s) { s.lastNoteLevel = last; });
        expectFreshFloor(latest, trial);
        randomState(last, coeff, !autoInput, gain01, thresh01);
        expectFreshFloor(latest, trial);
    }
}

}  // namespace
