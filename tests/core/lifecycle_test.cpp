/*
 * Runs effects against a fake host through creation, resume, suspend and engine reset, and checks
 * the note level that instances share. Each test makes its effect through the entry point or the
 * fake host, drives it by dispatcher calls or setters, then reads back the detector, the programs
 * or the calls the host recorded.
 */
#include <gtest/gtest.h>

#include "core/again.h"
#include "platform/vst2/entry_point.h"
#include "support/fake_host.h"

TEST(Lifecycle, HostAnsweringVersionZeroGetsNoEffect) {
    FakeHost host;
    host.versionAnswer = 0;
    EXPECT_EQ(VSTPluginMain(host.callback()), nullptr);
    // Ends the test if the host recorded nothing, since calls()[0] on an empty list would be out
    // of range.
    ASSERT_FALSE(host.calls().empty());
    EXPECT_EQ(host.calls()[0].opcode, audioMasterVersion);
}

TEST(Lifecycle, EntryCreatesAnEffectWithTheConfiguration) {
    for (VstIntPtr version : {2400, 2, 1}) {
        FakeHost host;
        host.versionAnswer = version;
        AEffect* e = VSTPluginMain(host.callback());
        ASSERT_NE(e, nullptr);
        host.bind(e);
        EXPECT_EQ(e->magic, kEffectMagic);
        EXPECT_EQ(e->numInputs, 2);
        EXPECT_EQ(e->numOutputs, 2);
        EXPECT_EQ(e->numParams, 31);
        EXPECT_EQ(e->numPrograms, 16);
        EXPECT_EQ(e->flags, effFlagsCanReplacing | effFlagsHasEditor);
        EXPECT_EQ(e->uniqueID, 0x4B425257);
        EXPECT_EQ(e->version, 1);
        // Nothing else owns an effect made through the entry, so each round closes it before its
        // host goes out of scope.
        e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
    }
}

TEST(Lifecycle, TimeBaseFollowsResumeOnly) {
    FakeHost host;
    host.sampleRateAnswer = 44100;
    auto fx = host.makeEffect(false);
    EXPECT_EQ(fx->detector.samplesPerMs, 0.0);
    fx->dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
    EXPECT_DOUBLE_EQ(fx->detector.samplesPerMs, 44.1);
    // Setting the rate only stores it: the time base stays at 44100 / 1000 = 44.1 until the next
    // resume, which then gives 96000 / 1000 = 96.
    fx->dispatcher(effSetSampleRate, 0, 0, nullptr, 96000.0f);
    EXPECT_DOUBLE_EQ(fx->detector.samplesPerMs, 44.1);
    host.sampleRateAnswer = 0;  // a host that does not know: the last rate set stays
    fx->dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
    EXPECT_DOUBLE_EQ(fx->detector.samplesPerMs, 96.0);
}

TEST(Lifecycle, NewInstanceClearsTheSharedLevelForAll) {
    FakeHost host;
    auto a = host.makeEffect();
    storeSharedNoteLevel(100);
    // The first instance is still alive here, so the level of 100 it shares is lost to it too.
    auto b = host.makeEffect();
    EXPECT_EQ(loadSharedNoteLevel(), 0);
}

TEST(Lifecycle, ResetEngineRestoresStartValuesButKeepsNotesAndPrograms) {
    FakeHost host;
    auto fx = host.makeEffect();
    fx->setParameter(kGain1, 0.25f);
    fx->setParameter(kSsScaler, 0.5f);
    fx->setParameter(kHitNote, 40.0f / 127.0f);
    fx->setParameter(kNoiseReject, 0.003f);
    fx->setParameter(kDebug, 1.0f);
    fx->setParameter(kCalInput, 0.0f);
    // Copied after the changes above, so it holds the changed values: the reset has to bring the
    // detector's gain back to 5 without writing that into program 0.
    float before[kNumProgramFields];
    for (int f = 0; f < kNumProgramFields; ++f) before[f] = fx->programsArray()[0].value[f];

    fx->resetEngine();
    EXPECT_EQ(fx->detector.inputGain, 5.0f);
    EXPECT_EQ(fx->detector.ssGain, 12.0f);
    EXPECT_TRUE(fx->detector.calInput);
    EXPECT_EQ(fx->detector.hitNote, 40);
    EXPECT_EQ(fx->detector.ssNote, 37);
    EXPECT_EQ(fx->detector.noiseReject, 3.0f);
    EXPECT_TRUE(fx->detector.debug);
    for (int f = 0; f < kNumProgramFields; ++f) EXPECT_EQ(fx->programsArray()[0].value[f], before[f]) << f;
}

TEST(Lifecycle, ConstructionAppliesProgramZero) {
    FakeHost host;
    auto fx = host.makeEffect(false);
    // Program 0 holds the defaults; applying it starts Auto Input, which the host hears.
    EXPECT_EQ(fx->detector.inputGain, 5.0f);
    EXPECT_TRUE(fx->detector.calInput);
    // The calibration peaks are the reciprocals of the gains: 1 / 5 = 0.2 here, 1 / 12 for the
    // side-stick.
    EXPECT_FLOAT_EQ(fx->detector.calPeak, 0.2f);
    EXPECT_FLOAT_EQ(fx->detector.ssCalPeak, 1.0f / 12.0f);
    const auto autos = host.automation();
    // Vectors compare element by element, so the order of these notices counts as well as their
    // values.
    const std::vector<std::pair<VstInt32, float>> expected = {
        {kNoiseReject, 0.0f}, {kShortSS, 0.0f}, {kLongSS, 0.0f}, {kCyclesToScan, 0.0f},
        {kHitDecay, 0.02f},   {kGain1, 1.0f},   {kSsScaler, 1.0f}};
    EXPECT_EQ(autos, expected);
}

TEST(Lifecycle, SuspendKeepsEveryLearnedValue) {
    FakeHost host;
    auto fx = host.makeEffect();
    // Leaves the detector in the middle of a stroke, so that a suspend or resume that cleared its
    // state would show.
    fx->detector.strokeActive = true;
    fx->detector.halfCyclePeaks[3] = 0.25f;
    fx->detector.thresh = 0.01f;
    fx->dispatcher(effMainsChanged, 0, 0, nullptr, 0.0f);
    fx->dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
    EXPECT_TRUE(fx->detector.strokeActive);
    EXPECT_EQ(fx->detector.halfCyclePeaks[3], 0.25f);
    EXPECT_EQ(fx->detector.thresh, 0.01f);
}
