// Whole takes with Auto Input off and a fixed threshold: strokes of both
// polarities, long and short first lobes, several levels and spacings. Each
// stroke must give exactly one note of the right kind and velocity, and the
// ringing tails none.
#include "detection_fixture.h"

namespace {

using Strokes = DetectionTest;

struct Planned {
    double atMs;
    float peak;
    float sign;
    int32_t firstLobe;
    int note;  // expected
};

TEST_F(Strokes, OneNotePerStrokeWithItsKindAndVelocity) {
    manualSettings(0.01f, false);
    window(0.5f, 1.0f);  // side-sticks have lobes between 0.4 and 1.2 ms
    fx->setParameter(kHitCurve, 0.3f);
    fx->setParameter(kSsMin, 0.2f);
    fx->setParameter(kSsCurve, 0.8f);

    // Short positive first lobes are side-sticks; long ones (early decision) and
    // negative strokes are hits.
    const Planned plan[] = {
        {100, 0.5f, 1.0f, 30, 37},   {220, 0.9f, -1.0f, 30, 38},  {320, 0.3f, 1.0f, 150, 38},
        {420, 0.15f, 1.0f, 30, 37},  {470, 0.6f, -1.0f, 150, 38}, {700, 0.25f, -1.0f, 40, 38},
        {800, 0.8f, 1.0f, 44, 37},   {1100, 0.35f, 1.0f, 200, 38}, {1180, 0.12f, -1.0f, 30, 38},
        {1300, 0.7f, 1.0f, 25, 37},
    };
    std::vector<float> take;
    for (const auto& p : plan) {
        appendSilence(take, static_cast<size_t>(p.atMs * 44.1) - take.size());
        // Rings on well above the threshold for 40 ms, but below the decay model.
        appendStroke(take, ringing({p.firstLobe, p.peak}, 30, 0.95f, 60), p.sign);
    }
    appendSilence(take, 8000);
    run(take, 512);

    const auto notes = triggerNotes(host);
    ASSERT_EQ(notes.size(), std::size(plan));
    for (size_t i = 0; i < notes.size(); ++i) {
        const auto& p = plan[i];
        EXPECT_EQ(notes[i].note, p.note) << "stroke " << i;
        const int32_t expected = p.note == 38 ? mapVelocity(p.peak, 1, 127, 0.3f)
                                              : mapVelocity(p.peak, fx->detector.ssMin, 127, 0.8f);
        EXPECT_EQ(notes[i].velocity, expected) << "stroke " << i;
        // Decided within the stroke's first 10 ms.
        const double startMs = notes[i].time / 44.1 - p.atMs;
        EXPECT_GT(startMs, 0.0) << "stroke " << i;
        EXPECT_LT(startMs, 10.0) << "stroke " << i;
    }
    // Every note-on has its note-off 50 ms later.
    size_t offs = 0;
    for (const auto& e : host.events()) offs += (static_cast<unsigned char>(e.midi.midiData[0]) & 0xF0) == 0x80;
    EXPECT_EQ(offs, notes.size());
}

TEST_F(Strokes, TailOfASlowDrumIsNotANewStroke) {
    manualSettings(0.01f, false);
    std::vector<float> take;
    appendSilence(take, 2000);
    // Decays at 0.05 per ms: still far above the threshold after the hold-off.
    appendStroke(take, ringing({30, 0.8f}, 30, 0.967f, 150), -1.0f);
    appendSilence(take, 4000);
    run(take);
    EXPECT_EQ(triggerNotes(host).size(), 1u);
}

TEST_F(Strokes, LoudStrokeRetriggersInsideTheHoldOff) {
    manualSettings(0.01f, false);
    std::vector<float> take;
    appendSilence(take, 2000);
    appendStroke(take, ringing({30, 0.2f}, 30, 0.6f, 6), -1.0f);
    appendSilence(take, static_cast<size_t>(2000 + 15 * 44.1) - take.size());
    appendStroke(take, ringing({30, 0.45f}, 30, 0.6f, 6), -1.0f);  // not three times louder
    appendSilence(take, static_cast<size_t>(2000 + 30 * 44.1) - take.size());
    appendStroke(take, ringing({30, 0.7f}, 30, 0.6f, 6), -1.0f);  // more than three times
    appendSilence(take, 4000);
    run(take);
    const auto notes = triggerNotes(host);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].velocity, mapVelocity(0.2f, 1, 127, 0.5f));
    EXPECT_EQ(notes[1].velocity, mapVelocity(0.7f, 1, 127, 0.5f));
}

TEST_F(Strokes, DiagnosticOrderOfAnEarlyDecisionWithTheNoiseVeto) {
    manualSettings();  // diagnostics on, window not learned, noise-reject ratio 0
    std::vector<float> take;
    appendSilence(take, 2000);
    // A soft swell below the threshold gives the stroke some activity before it.
    std::vector<Lobe> swell;
    for (int i = 1; i <= 8; ++i) swell.push_back({10, 0.001f * static_cast<float>(i)});
    appendStroke(take, swell, 1.0f);
    appendStroke(take, ringing({300, 0.5f}, 30, 0.7f, 6), 1.0f);
    appendSilence(take, 3000);
    run(take);
    const auto seq = sequence(host);
    const std::vector<int> decision = {18, 10, 4, 7, 38, 11, 17, 17};
    ASSERT_GE(seq.size(), decision.size());
    EXPECT_EQ(std::vector<int>(seq.end() - static_cast<long>(decision.size()), seq.end()), decision);
    const auto notes = sentNotes(host);
    const SentNote& veto = notes[notes.size() - 5];
    EXPECT_EQ(veto.note, 7);
    EXPECT_GE(veto.velocity, 2);
    EXPECT_EQ(veto.extra, 0);  // trunc(0.5)
}

TEST_F(Strokes, DiagnosticsOffSendOnlyTheNote) {
    manualSettings(0.01f, false);
    run(afterSilence(ringing({30, 0.5f}, 30, 0.7f, 10), 1.0f));
    ASSERT_EQ(sentNotes(host).size(), 1u);
    EXPECT_EQ(host.events().size(), 2u);
}

TEST_F(Strokes, HitsOffStillDecideAndLearn) {
    manualSettings(0.01f, false);
    fx->setParameter(kHitOn, 0.0f);
    std::vector<float> take;
    appendSilence(take, 2000);
    appendStroke(take, ringing({30, 0.5f}, 30, 0.7f, 8), -1.0f);  // hit: silent
    appendSilence(take, 6000);
    appendStroke(take, ringing({30, 0.4f}, 30, 0.7f, 8), 1.0f);  // side-stick: plays
    appendSilence(take, 4000);
    run(take);
    const auto notes = triggerNotes(host);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].note, 37);
    EXPECT_FLOAT_EQ(fx->detector.lastNoteLevel, 0.4f);
}

}  // namespace
