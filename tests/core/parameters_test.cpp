/*
 * Sets parameters as a host would and checks four things: the detector's field, the value read
 * back, the current program and what the host is told. Values may come back changed, because the
 * detector keeps switches, whole notes and whole cycle counts rather than the raw number. Some
 * changes also move other parameters, and the tests fix which of those moves are announced to the
 * host.
 */
#include <gtest/gtest.h>

#include "core/again.h"
#include "support/fake_host.h"

namespace {
struct Params : ::testing::Test {
    FakeHost host;
    std::unique_ptr<AGain> fx = host.makeEffect();
    // Construction already sends automation to the host; clearing it here lets each test see only
    // its own calls.
    void SetUp() override { host.clear(); }
};
}  // namespace

TEST_F(Params, SwitchAtExactlyHalfIsOff) {
    struct Case {
        VstInt32 index;
        // A pointer to member lets one loop check switches that live in different detector fields.
        Relaxed<bool> Detector::*field;
    };
    for (Case c : {Case{kFlipPhase1, &Detector::flipPhase}, Case{kSwap, &Detector::swapInputs},
                   Case{kHitOn, &Detector::hitOn}, Case{kSsOn, &Detector::ssOn}, Case{kDebug, &Detector::debug}}) {
        fx->setParameter(c.index, 0.5f);
        EXPECT_FALSE((fx->detector).*(c.field)) << c.index;
        EXPECT_EQ(fx->getParameter(c.index), 0.0f);
        fx->setParameter(c.index, 0.50001f);
        EXPECT_TRUE((fx->detector).*(c.field)) << c.index;
        EXPECT_EQ(fx->getParameter(c.index), 1.0f);
    }
    // Only the off side is tested here: switching Auto Input on also rewrites other parameters,
    // which AutoInputStartRewritesTheCurrentProgram covers.
    fx->setParameter(kCalInput, 0.5f);
    EXPECT_FALSE(fx->detector.calInput);
}

TEST_F(Params, ValueMappingsAndReadBack) {
    struct Case {
        VstInt32 index;
        float value;
        float readBack;
    };
    // A velocity maps to 1 + value * 126, so 0.5 becomes 64 and reads back as 63 / 126. The scan
    // length reads back in eighths: 0.07 * 8 = 0.56 rounds to step 1, read as 0.125, while 0.06 *
    // 8 = 0.48 rounds to step 0. The last two parameters read 0 whatever is set.
    const Case cases[] = {
        {kGain1, 0.25f, 0.25f},        {kHitMin, 0.0f, 0.0f},         {kHitMax, 1.0f, 1.0f},
        {kHitMax, 0.5f, 63.0f / 126.0f}, {kHitCurve, 0.3f, 0.3f},     {kHitNote, 38.0f / 127.0f, 38.0f / 127.0f},
        {kSsNote, 0.0f, 0.0f},         {kSsScaler, 1.0f, 1.0f},       {kShortSS, 0.004f, 0.004f},
        {kThresh, 0.01f, 0.01f},       {kHitDecay, 0.02f, 0.02f},     {kCyclesToScan, 0.06f, 0.0f},
        {kCyclesToScan, 0.07f, 0.125f}, {kCyclesToScan, 1.0f, 1.0f},  {kNoiseReject, 0.002f, 0.002f},
        {kPreset, 0.7f, 0.0f},         {kGuiVU, 0.7f, 0.0f},
    };
    for (const Case& c : cases) {
        fx->setParameter(c.index, c.value);
        EXPECT_FLOAT_EQ(fx->getParameter(c.index), c.readBack) << c.index << " " << c.value;
    }
    fx->setParameter(kHitMax, 0.5f);
    EXPECT_EQ(fx->detector.hitMax, 64);
    fx->setParameter(kCyclesToScan, 0.06f);
    EXPECT_EQ(fx->detector.cyclesToScan, 2);
    fx->setParameter(kCyclesToScan, 0.07f);
    EXPECT_EQ(fx->detector.cyclesToScan, 3);
    // The gain runs from 1 to 5, so 0.5 gives 1 + 0.5 * 4 = 3, and the calibration peak follows as
    // its reciprocal.
    fx->setParameter(kGain1, 0.5f);
    EXPECT_EQ(fx->detector.inputGain, 3.0f);
    EXPECT_FLOAT_EQ(fx->detector.calPeak, 1.0f / 3.0f);
}

TEST_F(Params, IndexOutsideTheTableIsIgnored) {
    // The last valid index is 30, so 31 is the first one past the end.
    fx->setParameter(31, 1.0f);
    fx->setParameter(-1, 1.0f);
    EXPECT_EQ(fx->getParameter(31), 0.0f);
    EXPECT_EQ(fx->getParameter(-1), 0.0f);
    EXPECT_TRUE(host.calls().empty());
}

TEST_F(Params, EveryStoredChangeLandsInTheCurrentProgram) {
    fx->setProgram(3);
    host.clear();
    fx->setParameter(kHitCurve, 0.8f);
    fx->setParameter(kThresh, 0.03f);
    EXPECT_EQ(fx->programsArray()[3].value[pfHitCurve], 0.8f);
    EXPECT_EQ(fx->programsArray()[3].value[pfThresh], 0.03f);
    // Program 0 keeps its default, which shows that only the current program is written.
    EXPECT_EQ(fx->programsArray()[0].value[pfHitCurve], 0.5f);
    fx->setParameter(kDebug, 1.0f);  // not part of programs
    // Nothing has been cleared since the program change, so this covers the two stored changes as
    // well: a plain parameter change is not echoed to the host.
    EXPECT_TRUE(host.calls().empty());
}

TEST_F(Params, HitPartnersMoveAndTheHostHearsIt) {
    fx->setParameter(kHitMax, 99.0f / 126.0f);
    ASSERT_EQ(fx->detector.hitMax, 100);
    host.clear();
    // The minimum goes to 127, above the maximum of 100, and pushes the maximum up with it. The
    // host is told of the partner alone, since it set the minimum itself.
    fx->setParameter(kHitMin, 1.0f);
    EXPECT_EQ(fx->detector.hitMin, 127);
    EXPECT_EQ(fx->detector.hitMax, 127);
    EXPECT_EQ(host.automation(), (std::vector<std::pair<VstInt32, float>>{{kHitMax, 1.0f}}));
    EXPECT_EQ(fx->currentProgram().value[pfHitMax], 1.0f);

    // Sets the range to 40 through 127 for the opposite case: a maximum of 1 then pulls the
    // minimum down from 40 to 1.
    fx->setParameter(kHitMin, 39.0f / 126.0f);
    fx->setParameter(kHitMax, 1.0f);
    ASSERT_EQ(fx->detector.hitMin, 40);
    host.clear();
    fx->setParameter(kHitMax, 0.0f);
    EXPECT_EQ(fx->detector.hitMin, 1);
    EXPECT_EQ(fx->detector.hitMax, 1);
    EXPECT_EQ(host.automation(), (std::vector<std::pair<VstInt32, float>>{{kHitMin, 0.0f}}));
}

TEST_F(Params, SideStickPartnersMoveWithoutTellingTheHost) {
    fx->setParameter(kSsMax, 0.5f);
    host.clear();
    // The minimum passes the maximum and moves it, in the detector and in the program, as with the
    // hit velocities. Here no automation is sent, so a host sees the new partner value only when
    // it reads the parameter.
    fx->setParameter(kSsMin, 0.75f);
    EXPECT_TRUE(host.automation().empty());
    EXPECT_EQ(fx->detector.ssMax, fx->detector.ssMin);
    EXPECT_EQ(fx->getParameter(kSsMax), fx->getParameter(kSsMin));
    EXPECT_EQ(fx->currentProgram().value[pfSsMax], fx->getParameter(kSsMin));

    fx->setParameter(kSsMax, 0.0f);
    EXPECT_EQ(fx->detector.ssMin, 1);
    EXPECT_TRUE(host.automation().empty());
}

TEST_F(Params, RequestsCannotBeCancelledAndTheMarkerCannotBeCleared) {
    for (VstInt32 index : {kSaveDefault, kReset, kDefaultsApplied}) {
        // Exactly half still counts as off. Once a value above half has set one of these, a later
        // 0 leaves it set.
        fx->setParameter(index, 0.5f);
        EXPECT_EQ(fx->getParameter(index), 0.0f) << index;
        fx->setParameter(index, 1.0f);
        EXPECT_EQ(fx->getParameter(index), 1.0f) << index;
        fx->setParameter(index, 0.0f);
        EXPECT_EQ(fx->getParameter(index), 1.0f) << index;
    }
}

TEST_F(Params, AutoInputStartRewritesTheCurrentProgram) {
    // A reference, not a copy: the checks below see what the Auto Input start writes into the
    // program.
    AGainProgram& p = fx->currentProgram();
    // Auto Input is on from construction, so it is switched off first to make the later 0.9 a real
    // start. The values set after it all differ from the start values, so each rewrite shows.
    fx->setParameter(kCalInput, 0.0f);
    fx->setParameter(kNoiseReject, 0.004f);
    fx->setParameter(kShortSS, 0.003f);
    fx->setParameter(kLongSS, 0.009f);
    fx->setParameter(kCyclesToScan, 0.5f);
    fx->setParameter(kHitDecay, 0.05f);
    fx->setParameter(kGain1, 0.3f);
    fx->setParameter(kSsScaler, 0.4f);
    fx->setParameter(kThresh, 0.02f);
    fx->detector.armed = true;
    host.clear();

    fx->setParameter(kCalInput, 0.9f);
    EXPECT_TRUE(fx->detector.calInput);
    EXPECT_FALSE(fx->detector.armed);
    EXPECT_EQ(p.value[pfNoiseReject], 0.0f);
    EXPECT_EQ(p.value[pfShortSS], 0.0f);
    EXPECT_EQ(p.value[pfLongSS], 0.0f);
    EXPECT_EQ(p.value[pfCyclesToScan], 0.0f);
    EXPECT_EQ(p.value[pfHitDecay], 0.02f);
    EXPECT_EQ(p.value[pfGain1], 1.0f);
    EXPECT_EQ(p.value[pfSsScaler], 1.0f);
    // The program stores the value as it was given, though the detector keeps only on or off.
    EXPECT_EQ(p.value[pfCalInput], 0.9f);
    EXPECT_EQ(p.value[pfThresh], 0.02f);  // the threshold is not touched
    EXPECT_EQ(fx->detector.inputGain, 5.0f);
    EXPECT_EQ(fx->detector.ssGain, 12.0f);
    EXPECT_EQ(fx->detector.cyclesToScan, 2);
    // The same seven notices, in the same order, as at construction. Auto Input itself is not
    // among them, since the host set it.
    const std::vector<std::pair<VstInt32, float>> expected = {
        {kNoiseReject, 0.0f}, {kShortSS, 0.0f}, {kLongSS, 0.0f}, {kCyclesToScan, 0.0f},
        {kHitDecay, 0.02f},   {kGain1, 1.0f},   {kSsScaler, 1.0f}};
    EXPECT_EQ(host.automation(), expected);
}
