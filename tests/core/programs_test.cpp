/*
 * Checks how an effect's sixteen programs are named, selected and applied to its detector. Each
 * test gets a fresh effect on a fake host. Several tests write values straight into a program's
 * array, switch to that program, then compare the detector with the stored values, because
 * applying a program can correct both.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/again.h"
#include "support/fake_host.h"

namespace {
struct Programs : ::testing::Test {
    FakeHost host;
    // Declared after host, so it is destroyed first, while the host that made it still exists.
    std::unique_ptr<AGain> fx = host.makeEffect();
    std::string programName() {
        char buf[64] = {};
        fx->dispatcher(effGetProgramName, 0, 0, buf, 0.0f);
        return buf;
    }
};
}  // namespace

TEST_F(Programs, UnnamedProgramsReadWithTheirNumber) {
    EXPECT_EQ(programName(), "Init 1");
    fx->dispatcher(effSetProgram, 0, 3, nullptr, 0.0f);
    EXPECT_EQ(fx->dispatcher(effGetProgram, 0, 0, nullptr, 0.0f), 3);
    EXPECT_EQ(programName(), "Init 4");
    char buf[64] = {};
    // The indexed query gives the bare stored name without the number; index 16, one past the last
    // program, returns 0 and leaves the buffer as it was.
    EXPECT_EQ(fx->dispatcher(effGetProgramNameIndexed, 0, 0, buf, 0.0f), 1);
    EXPECT_STREQ(buf, "Init");
    std::strcpy(buf, "unchanged");
    EXPECT_EQ(fx->dispatcher(effGetProgramNameIndexed, 16, 0, buf, 0.0f), 0);
    EXPECT_STREQ(buf, "unchanged");
}

TEST_F(Programs, NamesAreCutTo23Characters) {
    char name[] = "abcdefghijklmnopqrstuvwxyz0123";
    fx->dispatcher(effSetProgramName, 0, 0, name, 0.0f);
    EXPECT_EQ(programName(), "abcdefghijklmnopqrstuvw");
    char init[] = "Init";
    fx->dispatcher(effSetProgramName, 0, 0, init, 0.0f);
    EXPECT_EQ(programName(), "Init 1");
}

TEST_F(Programs, HostProgramChangeOnlyBelowSixteen) {
    fx->dispatcher(effSetProgram, 0, 16, nullptr, 0.0f);
    fx->dispatcher(effSetProgram, 0, -1, nullptr, 0.0f);
    EXPECT_EQ(fx->getProgram(), 0);
}

// A stored gain of 0.8 wins over the stored request for auto input, which is cleared in the
// detector and in the program itself.
TEST_F(Programs, HandSetGainKeepsAutoInputOff) {
    AGainProgram& p = fx->programsArray()[2];
    p.value[pfGain1] = 0.8f;
    p.value[pfCalInput] = 1.0f;
    fx->setProgram(2);
    EXPECT_FALSE(fx->detector.calInput);
    EXPECT_EQ(p.value[pfCalInput], 0.0f);
    EXPECT_FLOAT_EQ(fx->detector.inputGain, 4.2f);
}

TEST_F(Programs, DefaultProgramStartsAutoInputAndResetsLearnedFields) {
    AGainProgram& p = fx->programsArray()[5];
    p.value[pfNoiseReject] = 0.5f;
    p.value[pfShortSS] = 0.004f;
    p.value[pfLongSS] = 0.008f;
    p.value[pfCyclesToScan] = 1.0f;
    p.value[pfHitDecay] = 0.07f;
    p.value[pfSsScaler] = 0.3f;
    // Emptied here so that the count at the end covers only what setProgram causes.
    host.clear();
    fx->setProgram(5);
    EXPECT_EQ(p.value[pfNoiseReject], 0.0f);
    EXPECT_EQ(p.value[pfShortSS], 0.0f);
    EXPECT_EQ(p.value[pfLongSS], 0.0f);
    EXPECT_EQ(p.value[pfCyclesToScan], 0.0f);
    EXPECT_EQ(p.value[pfHitDecay], 0.02f);
    EXPECT_EQ(p.value[pfGain1], 1.0f);
    EXPECT_EQ(p.value[pfSsScaler], 1.0f);
    EXPECT_EQ(fx->detector.cyclesToScan, 2);
    EXPECT_EQ(host.automation().size(), 7u);
}

// Stored values map to 1 + 126 * v, rounded: 0.8 gives 102, 0.2 gives 26. The minimum is applied
// first; it lifts the engine's maximum of 1 to 102 and overwrites the stored 0.2 with 101 / 126,
// so the maximum applied next is already 102.
TEST_F(Programs, MinAboveMaxMovesTheStoredMaxBeforeItIsApplied) {
    AGainProgram& p = fx->programsArray()[1];
    p.value[pfHitMin] = 0.8f;
    p.value[pfHitMax] = 0.2f;
    fx->setParameter(kHitMax, 0.0f);  // the engine's maximum is low when program 1 is applied
    fx->setProgram(1);
    EXPECT_EQ(fx->detector.hitMin, 102);
    EXPECT_EQ(fx->detector.hitMax, 102);
    EXPECT_FLOAT_EQ(p.value[pfHitMax], 101.0f / 126.0f);
}

TEST_F(Programs, MaxBelowMinLowersTheMinimumWhenTheEngineMaxWasHigh) {
    AGainProgram& p = fx->programsArray()[1];
    p.value[pfHitMin] = 0.8f;
    p.value[pfHitMax] = 0.2f;
    fx->setProgram(1);  // min 102 fits under the engine's 127; then max 26 pulls min down
    EXPECT_EQ(fx->detector.hitMin, 26);
    EXPECT_EQ(fx->detector.hitMax, 26);
}

TEST_F(Programs, DebugAndRequestsAreNotPartOfPrograms) {
    fx->setParameter(kDebug, 1.0f);
    fx->setProgram(7);
    EXPECT_TRUE(fx->detector.debug);
}
