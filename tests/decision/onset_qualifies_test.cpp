#include <gtest/gtest.h>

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
        fx->inputGain = 1.0f;
        fx->noiseFloor = 0.003f;
        fx->thresh = 0.0f;
        fx->lastNoteLevel = c.lastNoteLevel;
        fx->decayCoeff = c.decayCoeff;
        fx->calInput = c.autoInput;
        fx->samplesSinceNote = c.samplesSinceNote;
        return fx->onsetQualifies(s);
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
    EXPECT_EQ(fx->samplesSinceNote, 1103);
    EXPECT_FLOAT_EQ(fx->lastNoteLevel, 0.5f);
    EXPECT_FALSE(fx->strokeActive);
}

}  // namespace
