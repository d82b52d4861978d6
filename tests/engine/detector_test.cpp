// The detector on its own: settings through its parameters, plain arrays in,
// its event buffer out. No host, no editor, no files.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/detector.h"
#include "support/drum_signals.h"

namespace {

using Kind = DetectorEvent::Kind;

// Keeps what a parameter change implies beyond the detector, in order.
struct RecordedEffects final : ParameterEffects {
    std::vector<std::pair<Kind, int32_t>> calls;
    void store(ProgramField field, float) override { calls.emplace_back(Kind::Stored, field); }
    void toEditor(int32_t index, float) override { calls.emplace_back(Kind::Editor, index); }
    void automated(int32_t index, float) override { calls.emplace_back(Kind::Automated, index); }
};

struct SentMidi {
    int32_t deltaFrames;
    int status, note, velocity;
};

class DetectorAlone : public ::testing::Test {
protected:
    std::unique_ptr<Detector> detector = std::make_unique<Detector>();
    RecordedEffects effects;

    void SetUp() override { detector->setSampleRate(44100.0f); }

    void set(ParameterIndex index, float value) { detector->applyParameter(index, value, effects); }
    // Auto Input off, input and side-stick gain 1, a fixed threshold.
    void manualSettings(float threshold = 0.01f) {
        set(kCalInput, 0.0f);
        set(kGain1, 0.0f);
        set(kSsScaler, 0.0f);
        set(kThresh, threshold);
    }
    // Runs the signal as one block; everything the buffer holds afterwards.
    int32_t run(const std::vector<float>& signal) {
        detector->beginBlock();
        return detector->process(signal.data(), nullptr, nullptr, nullptr, static_cast<int32_t>(signal.size()));
    }
    std::vector<SentMidi> midi() {
        std::vector<SentMidi> out;
        DetectorEvents& events = detector->events();
        for (int i = 0; i < events.size(); ++i) {
            if (events[i].kind != Kind::Midi) continue;
            for (int32_t k = 0; k < events[i].count; ++k) {
                const VstMidiEvent& e = events.midiRecords()[events[i].index + k];
                out.push_back({e.deltaFrames, static_cast<unsigned char>(e.midiData[0]), e.midiData[1],
                               static_cast<unsigned char>(e.midiData[2])});
            }
        }
        return out;
    }
    int count(Kind kind) {
        int n = 0;
        for (int i = 0; i < detector->events().size(); ++i) n += detector->events()[i].kind == kind;
        return n;
    }
};

TEST_F(DetectorAlone, ANegativeStrokeBecomesAHitNoteWithItsNoteOffFiftyMsLater) {
    manualSettings();
    std::vector<float> signal;
    appendSilence(signal, 3000);
    appendStroke(signal, ringing({40, 0.5f}, 40, 0.5f, 6), -1.0f);
    appendSilence(signal, 4000);
    ASSERT_EQ(run(signal), static_cast<int32_t>(signal.size()));

    const auto sent = midi();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].status, 0x90);
    EXPECT_EQ(sent[0].note, 38);
    EXPECT_GT(sent[0].velocity, 0);
    EXPECT_GT(sent[0].deltaFrames, 3000);  // decided inside the stroke
    EXPECT_LT(sent[0].deltaFrames, 3000 + 40 * 7);
    EXPECT_EQ(sent[1].status, 0x80);
    EXPECT_EQ(sent[1].deltaFrames - sent[0].deltaFrames, 2205);  // 50 ms at 44.1 kHz
}

TEST_F(DetectorAlone, WithoutAReceiverItStopsBeforeTheBufferFillsAndGoesOnWhereItStopped) {
    // A rising input: Auto Input lowers the gain at every sample, and tells the host.
    std::vector<float> signal(20000);
    for (size_t i = 0; i < signal.size(); ++i) signal[i] = 0.25f + 3.5e-5f * static_cast<float>(i);
    const int32_t first = run(signal);
    EXPECT_LT(first, 20000);
    EXPECT_GT(first, 0);
    // It stopped only once another sample might not have fitted.
    EXPECT_GE(detector->events().size(), DetectorEvents::kCapacity - DetectorEvents::kMostPerSample - 1);
    EXPECT_LE(detector->events().size(), DetectorEvents::kCapacity);

    detector->events().clear();
    const int32_t second =
        detector->process(signal.data() + first, nullptr, nullptr, nullptr, static_cast<int32_t>(signal.size()) - first);
    EXPECT_GT(second, 0);
}

TEST_F(DetectorAlone, TheStartupCheckIsAskedForOnceAndReachesTheReceiverBeforeTheSampleGoesOn) {
    manualSettings();
    struct Seen {
        Detector* detector;
        int checks = 0;
        int32_t checkedAtSample = -1;
    } seen{detector.get()};
    detector->setReceiver(
        [](void* context) {
            auto& s = *static_cast<Seen*>(context);
            DetectorEvents& events = s.detector->events();
            for (int i = 0; i < events.size(); ++i) {
                if (events[i].kind != Kind::StartupCheck) continue;
                ++s.checks;
                s.checkedAtSample = s.detector->blockPos;
                // What the glue does here (a program of the user's defaults)
                // holds for the rest of the sample: this one's trigger level.
                RecordedEffects ignored;
                s.detector->applyParameter(kThresh, 0.5f, ignored);
            }
            events.clear();
        },
        &seen);
    std::vector<float> signal(3000, 0.0f);
    signal[1500] = 0.2f;  // under the new threshold: no stroke starts
    signal[1501] = -0.2f;
    run(signal);
    EXPECT_EQ(seen.checks, 1);
    EXPECT_EQ(seen.checkedAtSample, 1001);  // after 1000 samples outside strokes
    EXPECT_FLOAT_EQ(detector->getParameter(kThresh), 0.5f);
    EXPECT_TRUE(midi().empty());
}

TEST_F(DetectorAlone, AResetRestoresTheEditedParametersAndAnnouncesThemToTheHost) {
    detector->editorAttached = true;
    set(kHitMin, 0.5f);
    set(kReset, 1.0f);
    std::vector<float> signal(1, 0.0f);
    run(signal);
    EXPECT_FLOAT_EQ(detector->getParameter(kHitMin), 0.0f);
    EXPECT_EQ(count(Kind::ReleaseHeld), 1);
    EXPECT_EQ(count(Kind::UpdateDisplay), kSaveDefault + 1);  // one per restored parameter
    // Every restored parameter is announced, and Auto Input's restart announces
    // what it learns again.
    std::vector<int32_t> announced;
    for (int i = 0; i < detector->events().size(); ++i)
        if (detector->events()[i].kind == Kind::Automated) announced.push_back(detector->events()[i].index);
    for (int32_t p = kGain1; p <= kSaveDefault; ++p)
        EXPECT_NE(std::find(announced.begin(), announced.end(), p), announced.end()) << p;
    EXPECT_NE(std::find(announced.begin(), announced.end(), kNoiseReject), announced.end());
}

TEST_F(DetectorAlone, AParameterChangeNamesItsProgramFieldEditorAndPartner) {
    set(kHitMax, 0.0f);  // below the minimum's 1: the minimum follows, announced to the host
    set(kHitMin, 0.5f);  // above the maximum: the maximum follows
    const std::vector<std::pair<Kind, int32_t>> want{
        // kHitMax = 0.0: hitMax 1 is not below hitMin 1, no partner.
        {Kind::Stored, pfHitMax}, {Kind::Editor, kHitMax},
        // kHitMin = 0.5 (64): the maximum moves to 64 and is announced.
        {Kind::Stored, pfHitMax}, {Kind::Stored, pfHitMax}, {Kind::Editor, kHitMax}, {Kind::Automated, kHitMax},
        {Kind::Stored, pfHitMin}, {Kind::Editor, kHitMin}};
    EXPECT_EQ(effects.calls, want);
    EXPECT_EQ(detector->hitMax, 64);
}

}  // namespace
