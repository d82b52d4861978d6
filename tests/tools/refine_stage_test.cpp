// The renderer's refinement stage: the plug-in's notes in, refined notes out,
// with the velocity settings read from the plug-in's parameters.
#include <gtest/gtest.h>

#include "params/parameters.h"
#include "params/velocity_curve.h"
#include "tests/tools/refine_fixtures.h"
#include "tools/render/refine_stage.h"

using namespace refine_fixtures;

namespace {

render::Note pluginNote(double onset, render::StrokeClass kind, uint8_t number) {
    render::Note n;
    n.pluginOn = at(onset) + 178;  // decided some 4 ms after the onset
    n.pluginOff = n.pluginOn + at(0.050);
    n.on = n.pluginOn;
    n.off = n.pluginOff;
    n.note = number;
    n.velocity = 90;
    n.kind = kind;
    return n;
}

struct StageRun {
    Take take{1.5};
    render::Take file;
    host::Capture capture;
    std::vector<float> parameters;
    int64_t calibrationEnd = -1;

    render::NoteList run(render::NoteList notes) {
        file.sampleRate = kRate;
        file.channel1 = take.audio;
        const render::TakeFeatures features = render::gatherFeatures(take.audio, kRate, capture, {true, true, false});
        render::NoteContext context{file, capture, features, 40, 41};
        context.parameters = parameters;
        context.calibrationEnd = calibrationEnd;
        render::refineNotes(context, notes);
        return notes;
    }
};

TEST(RefineStage, KeepsAddsAndPassesThroughWithThePluginsSettings) {
    StageRun s;
    s.take.hit(0.2, 0.5, 11);
    s.take.hit(0.9, 0.25, 12);
    s.parameters.assign(kNumParams, 0.0f);
    s.parameters[kHitMin] = 19.0f / 126.0f;  // velocity 20
    s.parameters[kHitMax] = 99.0f / 126.0f;  // velocity 100
    s.parameters[kHitCurve] = 0.3f;
    s.parameters[kGain1] = 0.25f;  // input gain 2
    s.parameters[kSsOn] = 1.0f;
    render::Note thru = pluginNote(0.5, render::StrokeClass::Other, 60);
    const render::NoteList out = s.run({pluginNote(0.2, render::StrokeClass::Hit, 40), thru});

    ASSERT_EQ(out.size(), 3u);
    const render::Note& kept = out[0];
    EXPECT_EQ(kept.kind, render::StrokeClass::Hit);
    EXPECT_EQ(kept.note, 40);
    EXPECT_EQ(kept.pluginOn, at(0.2) + 178);  // where the plug-in sent it
    EXPECT_LE(std::labs(kept.on - at(0.2)), at(0.001));
    EXPECT_EQ(kept.off - kept.on, at(0.050));
    EXPECT_TRUE(kept.aligned);
    EXPECT_EQ(kept.velocity, mapVelocity(s.take.peak(0.2, 0.215) * 2.0f, 20, 100, 0.3f));

    EXPECT_EQ(out[1].kind, render::StrokeClass::Other);  // MIDI thru, untouched
    EXPECT_EQ(out[1].on, thru.on);
    EXPECT_EQ(out[1].note, 60);

    const render::Note& added = out[2];
    EXPECT_EQ(added.pluginOn, -1);  // the plug-in sent nothing here
    EXPECT_LE(std::labs(added.on - at(0.9)), at(0.001));
    EXPECT_EQ(added.velocity, mapVelocity(s.take.peak(0.9, 0.915) * 2.0f, 20, 100, 0.3f));
    EXPECT_LT(added.velocity, kept.velocity);
}

TEST(RefineStage, SideStickNoteNumberAndGainFromThePlugin) {
    StageRun s;
    s.take.sideStick(0.3, 0.04);  // times the gain of 12: well inside the curve
    s.parameters.assign(kNumParams, 0.0f);
    s.parameters[kSsMin] = 0.0f;
    s.parameters[kSsMax] = 1.0f;
    s.parameters[kSsCurve] = 0.5f;
    s.parameters[kSsScaler] = 1.0f;  // side-stick gain 12
    s.parameters[kSsOn] = 1.0f;
    const render::NoteList out = s.run({pluginNote(0.3, render::StrokeClass::Hit, 40)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, render::StrokeClass::SideStick);
    EXPECT_EQ(out[0].note, 41);
    EXPECT_EQ(out[0].velocity, mapVelocity(s.take.peak(0.3, 0.315) * 12.0f, 1, 127, 0.5f));
    EXPECT_LT(out[0].velocity, 127);

    s.parameters[kSsOn] = 0.0f;  // side-sticks off: the plug-in would send a hit
    EXPECT_EQ(s.run({pluginNote(0.3, render::StrokeClass::Hit, 40)})[0].kind, render::StrokeClass::Hit);
}

TEST(RefineStage, CalibrationSectionReachesTheClassDecision) {
    // Woody knocks on a drum with its wires off sound like hits, but for the
    // calibration section that --calibrate marks: side-sticks, then hits.
    StageRun s;
    s.take = Take(5.2);
    for (int i = 0; i < 5; ++i) s.take.darkCrossStick(0.2 + 0.4 * i, 0.1 + 0.1 * i);
    for (int i = 0; i < 3; ++i) s.take.hit(2.2 + 0.4 * i, 0.3 + 0.1 * i, static_cast<uint32_t>(11 + i));
    s.take.hit(3.6, 0.4, 14);
    s.take.darkCrossStick(4.0, 0.3);
    s.parameters.assign(kNumParams, 0.0f);  // Auto Input off at the end of the take
    s.parameters[kSsOn] = 1.0f;
    render::NoteList notes;
    for (double t : {0.2, 0.6, 1.0, 1.4, 1.8, 2.2, 2.6, 3.0, 3.6, 4.0})
        notes.push_back(pluginNote(t, render::StrokeClass::Hit, 40));
    s.calibrationEnd = at(3.3);
    const render::NoteList out = s.run(notes);
    ASSERT_EQ(out.size(), 10u);
    EXPECT_EQ(out[8].kind, render::StrokeClass::Hit);
    EXPECT_EQ(out[9].kind, render::StrokeClass::SideStick);

    s.calibrationEnd = -1;  // without --calibrate
    EXPECT_EQ(s.run(notes)[9].kind, render::StrokeClass::Hit);
}

}  // namespace
