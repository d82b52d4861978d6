// The input stage: block frame, channel choice, Auto Input gain, meter, clip
// lamp, the Reset request and the counters.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/clip_level.h"
#include "support/detector_setup.h"
#include "support/fake_host.h"
#include "support/recording_editor.h"

namespace {

std::vector<float> constant(size_t n, float v) { return std::vector<float>(n, v); }

std::vector<std::pair<VstInt32, float>> automationOf(const FakeHost& host, VstInt32 index) {
    std::vector<std::pair<VstInt32, float>> out;
    for (const auto& a : host.automation())
        if (a.first == index) out.push_back(a);
    return out;
}

// Auto Input off and the gain at 1: the scaled input is the raw input.
void unityGain(AGain& fx) {
    fx.setParameter(kCalInput, 0.0f);
    fx.setParameter(kGain1, 0.0f);
}

}  // namespace

TEST(InputStage, EmptyOrNegativeBlockTouchesNothing) {
    FakeHost host;
    auto fx = host.makeEffect();
    host.clear();
    fx->detector.queueNote(38, 100);
    for (VstInt32 frames : {0, -5}) {
        float in[4] = {0.9f, 0.9f, 0.9f, 0.9f}, out0[4] = {1, 1, 1, 1}, out1[4] = {1, 1, 1, 1};
        float* ins[2] = {in, in};
        float* outs[2] = {out0, out1};
        fx->processReplacing(ins, outs, frames);
        EXPECT_EQ(out0[0], 1.0f);
        EXPECT_EQ(out1[0], 1.0f);
    }
    EXPECT_EQ(fx->detector.eventCount, 2);
    EXPECT_EQ(host.sendCalls(), 0);
    EXPECT_TRUE(host.automation().empty());
    dropQueuedEvents(fx->detector);
}

TEST(InputStage, OutputsAreSilentWhateverTheInput) {
    FakeHost host;
    auto fx = host.makeEffect();
    std::vector<float> in(300);
    for (size_t i = 0; i < in.size(); ++i) in[i] = (i % 7) * 0.3f - 0.9f;
    std::vector<float> out0(in.size(), 1.0f), out1(in.size(), 1.0f);
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {out0.data(), out1.data()};
    fx->getAeffect()->processReplacing(fx->getAeffect(), ins, outs, static_cast<VstInt32>(in.size()));
    EXPECT_EQ(out0, std::vector<float>(in.size(), 0.0f));
    EXPECT_EQ(out1, std::vector<float>(in.size(), 0.0f));
}

TEST(InputStage, OnlyTheSelectedChannelIsRead) {
    const auto loud = constant(8, 0.5f);
    const auto quiet = constant(8, 0.0f);
    for (bool swap : {false, true}) {
        FakeHost host;
        auto fx = host.makeEffect();
        fx->setParameter(kSwap, swap ? 1.0f : 0.0f);
        host.clear();
        // The loud channel is the one not selected: Auto Input must not see it.
        host.process(*fx, swap ? loud.data() : quiet.data(), swap ? quiet.data() : loud.data(), 8);
        EXPECT_TRUE(automationOf(host, kGain1).empty()) << swap;
        EXPECT_EQ(fx->detector.inputGain, 5.0f);
    }
}

TEST(InputStage, AutoInputLowersTheGainToTheLoudestPeak) {
    FakeHost host;
    auto fx = host.makeEffect();
    DetectorState::edit(fx->detector, [](DetectorState& s) { s.calPeak = 0.05f; });
    struct Step {
        float peak;
        float gain;
        float automated;
    } steps[] = {{0.1f, 5.0f, 1.0f}, {0.5f, 2.0f, 0.25f}, {0.4f, 2.0f, -1}, {-1.5f, 1.0f, 0.0f}};
    for (const auto& s : steps) {
        host.clear();
        const float x[1] = {s.peak};
        host.process(*fx, x, nullptr, 1);
        EXPECT_EQ(fx->detector.inputGain, s.gain) << s.peak;
        const auto a = automationOf(host, kGain1);
        if (s.automated < 0) {
            EXPECT_TRUE(a.empty()) << s.peak;
        } else {
            ASSERT_EQ(a.size(), 1u) << s.peak;
            EXPECT_EQ(a[0].second, s.automated);
        }
    }
    // Through setParameter the program follows.
    EXPECT_EQ(fx->programsArray()[0].value[pfGain1], 0.0f);
    EXPECT_EQ(fx->detector.calPeak, 1.0f);

    // With Auto Input off nothing moves.
    fx->setParameter(kCalInput, 0.0f);
    host.clear();
    const float x[1] = {3.0f};
    host.process(*fx, x, nullptr, 1);
    EXPECT_TRUE(automationOf(host, kGain1).empty());
}

TEST(InputStage, NoiseFloorFollowsTheGain) {
    FakeHost host;
    auto fx = host.makeEffect();
    host.process(*fx, nullptr, nullptr, 1);
    EXPECT_EQ(fx->detector.noiseFloor, static_cast<float>(0.003 / 5.0));
    unityGain(*fx);
    host.process(*fx, nullptr, nullptr, 1);
    EXPECT_EQ(fx->detector.noiseFloor, 0.003f);
}

TEST(InputStage, MeterHolds100MsThenFallsToZeroAndRisesAgain) {
    FakeHost host;
    auto fx = makeEditedEffect(host);
    auto signal = constant(9000, 0.0f);
    signal[0] = 0.1f;
    signal[10] = 0.05f;  // lower: does not raise or restart the hold
    host.process(*fx, signal.data(), nullptr, 4411);
    auto vu = fx->recorder->of(kGuiVU);
    ASSERT_EQ(vu.size(), 1u);
    EXPECT_EQ(vu[0].second, 0.5f);
    // The 4412th sample is the first of 4411 without a higher level: the meter
    // falls to 0 there, and the samples after it, which leave it at 0, tell the
    // editor nothing new within the block.
    host.process(*fx, signal.data() + 4411, nullptr, 3);
    vu = fx->recorder->of(kGuiVU);
    ASSERT_EQ(vu.size(), 2u);
    EXPECT_EQ(vu[1].second, 0.0f);
    EXPECT_EQ(fx->detector.vuLevel, 0.0f);

    // The meter rests at 0 while nothing is heard, and the editor shows that.
    host.process(*fx, signal.data() + 4414, nullptr, 512);
    vu = fx->recorder->of(kGuiVU);
    for (size_t i = 1; i < vu.size(); ++i) EXPECT_EQ(vu[i].second, 0.0f);
    // A level rises it at once, and it falls again 100 ms later.
    signal[5000] = 0.02f;
    host.process(*fx, signal.data() + 4926, nullptr, 4000);  // the rise is its 75th sample
    vu = fx->recorder->of(kGuiVU);
    ASSERT_GE(vu.size(), 3u);
    EXPECT_EQ(vu.back().second, 0.02f * fx->detector.inputGain);
    EXPECT_GT(fx->detector.vuLevel, 0.0f);
    const auto quiet = constant(1000, 0.0f);
    host.process(*fx, quiet.data(), nullptr, 1000);  // 4925 samples after the rise
    vu = fx->recorder->of(kGuiVU);
    EXPECT_EQ(vu.back().second, 0.0f);
    EXPECT_EQ(fx->detector.vuLevel, 0.0f);

    // Without an editor the meter never rises.
    fx->dropEditor();
    host.process(*fx, signal.data(), nullptr, 1);
    EXPECT_EQ(fx->detector.vuLevel, 0.0f);
}

// The clip test made as one comparison with a level found once per gain: the
// same answer as the division, at the float edges around that level and
// anywhere, for the gains a user sets and odd ones.
TEST(InputStage, ClipLevelPerGainGivesTheSameAnswerAsTheDivision) {
    const float gains[] = {1.0f, 5.0f, 1.25f, 3.3333333f, 4.9999995f, 1.0000001f, 7.0f, 0.5f, 1e-30f, 1e30f};
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (float gain : gains) {
        const float from = clip_level::smallestClipping(gain);
        std::vector<float> levels = {0.0f, from, INFINITY, 0.999f * gain, gain, std::nextafter(from, INFINITY)};
        float below = from;
        for (int k = 0; k < 8; ++k) levels.push_back(below = std::nextafter(below, 0.0f));
        for (int k = 0; k < 2000; ++k) levels.push_back(2.0f * gain * unit(rng));
        for (float level : levels)
            ASSERT_EQ(level >= from, clip_level::passesClipTest(level, gain)) << gain << " " << level;
        ASSERT_FALSE(clip_level::passesClipTest(std::nextafter(from, 0.0f), gain)) << gain;
        ASSERT_TRUE(clip_level::passesClipTest(from, gain)) << gain;
    }
}

TEST(InputStage, ClipLampComparesTheRawMagnitudeInDouble) {
    struct Case {
        float raw;
        bool lit;
    } cases[] = {{0.9989f, false}, {0.999f, true}, {0.9995f, true}, {-0.9995f, true}, {0.5f, false}};
    for (const auto& c : cases) {
        FakeHost host;
        auto fx = host.makeEffect();
        unityGain(*fx);
        host.clear();
        const float x[1] = {c.raw};
        host.process(*fx, x, nullptr, 1);
        const auto clip = automationOf(host, kGuiClp);
        EXPECT_EQ(clip.size(), c.lit ? 1u : 0u) << c.raw;
        if (c.lit) {
            EXPECT_EQ(clip[0].second, 1.0f);
        }
        EXPECT_EQ(fx->detector.clipShown, c.lit);
    }
    // At gain 5 the raw input counts, not the scaled one.
    FakeHost host;
    auto fx = host.makeEffect();
    fx->setParameter(kCalInput, 0.0f);
    host.clear();
    const float x[1] = {0.5f};
    host.process(*fx, x, nullptr, 1);
    EXPECT_TRUE(automationOf(host, kGuiClp).empty());
}

TEST(InputStage, ClipLampGoesDarkAfter10SEvenWhileClipping) {
    FakeHost host;
    auto fx = host.makeEffect();
    unityGain(*fx);
    host.clear();
    const auto clipping = constant(441002, 1.0f);
    host.process(*fx, clipping.data(), nullptr, 441001);  // lit at sample 0; hold counts 1 .. 441000
    EXPECT_EQ(automationOf(host, kGuiClp).size(), 1u);
    host.process(*fx, clipping.data(), nullptr, 1);  // count 441001 > 10 s worth
    auto clip = automationOf(host, kGuiClp);
    ASSERT_EQ(clip.size(), 2u);
    EXPECT_EQ(clip[1].second, 0.0f);
    EXPECT_FALSE(fx->detector.clipShown);
    host.process(*fx, clipping.data(), nullptr, 1);  // still clipping: lit again
    EXPECT_EQ(automationOf(host, kGuiClp).size(), 3u);
}

TEST(InputStage, ResetRequestResendsTheFirstTwentyParameters) {
    FakeHost host;
    auto fx = makeEditedEffect(host);
    fx->setParameter(kCalInput, 0.0f);
    fx->setParameter(kHitMin, 0.5f);
    fx->setParameter(kReset, 1.0f);
    host.clear();
    fx->recorder->calls.clear();
    host.process(*fx, nullptr, nullptr, 1);
    EXPECT_EQ(fx->getParameter(kReset), 0.0f);
    EXPECT_TRUE(fx->detector.calInput);
    EXPECT_EQ(fx->detector.hitMin, 1);
    // Index 1 switches Auto Input on, which automates its own resets before it.
    std::vector<VstInt32> expected = {kGain1, kNoiseReject, kShortSS, kLongSS, kCyclesToScan, kHitDecay, kGain1, kSsScaler};
    for (VstInt32 i = kCalInput; i <= kSaveDefault; ++i) expected.push_back(i);
    expected.push_back(kReset);  // the host's button released last
    std::vector<VstInt32> resent;
    for (const auto& a : host.automation()) resent.push_back(a.first);
    EXPECT_EQ(resent, expected);
    EXPECT_EQ(host.countCalls(audioMasterUpdateDisplay), 20u);
    ASSERT_FALSE(fx->recorder->calls.empty());
    EXPECT_EQ(fx->recorder->calls.back(), (std::pair<VstInt32, float>{kReset, 0.0f}));

    EXPECT_EQ(host.automation().back(), (std::pair<VstInt32, float>{kReset, 0.0f}));

    // Without an editor: the engine resets and the host only hears the release.
    fx->dropEditor();
    fx->setParameter(kCalInput, 0.0f);
    fx->setParameter(kReset, 1.0f);
    host.clear();
    host.process(*fx, nullptr, nullptr, 1);
    EXPECT_TRUE(fx->detector.calInput);
    EXPECT_EQ(host.automation(), (std::vector<std::pair<VstInt32, float>>{{kReset, 0.0f}}));
}

TEST(InputStage, CounterGuardAtBlockStart) {
    FakeHost host;
    auto fx = host.makeEffect();
    // Clocks that ran for more than half an hour of audio.
    DetectorState::edit(fx->detector, [](DetectorState& s) {
        s.samplesSinceNote = 100000001;
        s.samplesSinceStroke = 100000000;
    });
    host.process(*fx, nullptr, nullptr, 0);  // even an empty block applies it
    EXPECT_EQ(fx->detector.samplesSinceNote, 400);
    EXPECT_EQ(fx->detector.samplesSinceStroke, 100000000);
    host.process(*fx, nullptr, nullptr, 10);
    EXPECT_EQ(fx->detector.samplesSinceNote, 410);
    EXPECT_EQ(fx->detector.samplesSinceStroke, 100000010);
    host.process(*fx, nullptr, nullptr, 1);
    EXPECT_EQ(fx->detector.samplesSinceStroke, 401);
}

TEST(InputStage, EventOfTheFirstSampleCarriesDeltaOne) {
    FakeHost host;
    auto fx = makeEditedEffect(host);
    // The lamps go out in updateCrosstalk, after the counters of the sample advanced:
    // a note queued there is what the detection steps of that sample would queue.
    fx->recorder->onCall = [&](VstInt32 index, float) {
        if (index == kGuiRst) fx->detector.queueNote(38, 100);
    };
    host.process(*fx, nullptr, nullptr, 64);
    DetectorState::edit(fx->detector, [](DetectorState& s) { s.samplesSinceStroke = 3519; });
    host.clear();
    host.process(*fx, nullptr, nullptr, 4096);
    ASSERT_EQ(host.events().size(), 2u);
    EXPECT_EQ(host.events()[0].midi.deltaFrames, 1);
    EXPECT_EQ(host.events()[0].sendCall, 1);
    // Inside this long block, but later than what later samples may send: the
    // note-off waits for its own call.
    EXPECT_EQ(host.events()[1].midi.deltaFrames, 2206);
    EXPECT_EQ(host.events()[1].sendCall, 2);
}
