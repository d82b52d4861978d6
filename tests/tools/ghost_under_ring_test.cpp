// A soft stroke 80 ms after an accent, on the accent's ringing tail, where it
// rises no further over the last milliseconds than the tail's own swells do:
// found by the ring the take's clear strokes predict, offline and in the
// stream. The ring alone, with its swells, stays one stroke.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "refine/streaming_refiner.h"
#include "tests/tools/refine_fixtures.h"
#include "tools/render/refine/refine.h"

using namespace refine_fixtures;

namespace {

PluginNote decidedAfter(double onset) { return {at(onset + 0.004), false, 100}; }

RefineConstants withoutGhostRule() {
    RefineConstants c;
    c.ghostExcessDb = 1e9;
    return c;
}

// Snares whose tails swell: the head's two modes beating, wires that buzz
// on, a head and wires that ring for a quarter of a second, a deep head.
struct Voice {
    const char* name;
    void (Take::*stroke)(double, double, uint32_t);
};
const Voice kVoices[] = {{"head modes beating", &Take::hit}, {"tight wires", &Take::tightHit},
                         {"long ring", &Take::longRingHit}, {"deep", &Take::deepHit}};

// Four clear accents, which show how this snare rings, then accents each
// followed by a sixteenth 80 ms on (at `ghost` of the accent's level, none
// at 0). The plug-in heard the accents only. Every accent is the same
// stroke, as a sampled kit plays its loudest layer.
constexpr double kClear[] = {0.3, 0.6, 0.9, 1.2};
constexpr double kAccents[] = {1.5, 1.8, 2.1};
constexpr double kGhostAfter = 0.080;
constexpr double kAccent = 0.8;

Take groove(const Voice& v, double ghost, std::vector<PluginNote>& notes) {
    Take take(2.6);
    for (double t : kClear) {
        (take.*v.stroke)(t, kAccent, 40);
        notes.push_back(decidedAfter(t));
    }
    for (double t : kAccents) {
        (take.*v.stroke)(t, kAccent, 40);
        notes.push_back(decidedAfter(t));
        if (ghost > 0.0) (take.*v.stroke)(t + kGhostAfter, kAccent * ghost, 41);
    }
    return take;
}

int strokesNear(const std::vector<int64_t>& onsets, double t, double toleranceMs = 3.0) {
    return static_cast<int>(std::count_if(onsets.begin(), onsets.end(),
                                          [&](int64_t s) { return std::labs(static_cast<long>(s) - at(t)) <= at(toleranceMs / 1000.0); }));
}

std::vector<int64_t> offline(const Take& take, const std::vector<PluginNote>& notes, const RefineConstants& c = {}) {
    std::vector<int64_t> out;
    for (const RefinedNote& n : refineNotes(take.audio.data(), take.audio.size(), kRate, notes, {}, nullptr, c))
        out.push_back(n.sample);
    return out;
}

std::vector<int64_t> streamed(const Take& take, const std::vector<PluginNote>& notes, const RefineConstants& c = {}) {
    StreamingRefiner r;
    r.prepare(kRate, StreamingRefiner::kDefaultLookAheadMs, c);
    std::vector<float> audio(take.audio);
    audio.resize(audio.size() + static_cast<size_t>(r.latency()) + 512, 0.0f);
    std::vector<int64_t> out;
    size_t next = 0;
    for (size_t at0 = 0; at0 < audio.size(); at0 += 256) {
        const size_t n = std::min<size_t>(256, audio.size() - at0);
        for (; next < notes.size() && notes[next].sample < static_cast<long>(at0 + n); ++next)
            r.addDetectorNote(notes[next].sample, notes[next].sideStick);
        r.process(audio.data() + at0, n);
        StreamStroke s;
        while (r.popStroke(s)) out.push_back(s.onset);
    }
    return out;
}

}  // namespace

TEST(GhostUnderRing, SoftStrokeEightyMillisecondsAfterAnAccentIsFound) {
    // 23 to 24 dB under the accent, on its tail where the head's modes beat
    // back up: over the last milliseconds it rises less than a stroke must
    // on a tail, and adds far less than the accent did.
    const Voice& v = kVoices[0];
    for (double ghost : {0.06, 0.07}) {
        SCOPED_TRACE(::testing::Message() << "ghost at " << ghost << " of the accent");
        std::vector<PluginNote> notes;
        const Take take = groove(v, ghost, notes);
        for (bool stream : {false, true}) {
            SCOPED_TRACE(stream ? "stream" : "offline");
            const auto found = stream ? streamed(take, notes) : offline(take, notes);
            const auto without = stream ? streamed(take, notes, withoutGhostRule()) : offline(take, notes, withoutGhostRule());
            EXPECT_EQ(found.size(), std::size(kClear) + 2 * std::size(kAccents));
            for (double t : kAccents) {
                EXPECT_EQ(strokesNear(found, t), 1) << t;
                EXPECT_EQ(strokesNear(found, t + kGhostAfter), 1) << t;
                // The rules without the ring's prediction take it for the tail.
                EXPECT_EQ(strokesNear(without, t + kGhostAfter), 0) << t;
            }
        }
    }
}

TEST(GhostUnderRing, AccentsRingAloneWithItsSwellsIsOneStroke) {
    // The same accents with nothing after them: the head's modes beat and the
    // wires rattle 70 to 100 ms on, and the plug-in heard a stroke there too.
    for (const Voice& v : kVoices) {
        SCOPED_TRACE(v.name);
        std::vector<PluginNote> notes;
        const Take take = groove(v, 0.0, notes);
        for (double t : kAccents) notes.push_back(decidedAfter(t + kGhostAfter));
        std::sort(notes.begin(), notes.end(), [](const PluginNote& a, const PluginNote& b) { return a.sample < b.sample; });
        for (bool stream : {false, true}) {
            SCOPED_TRACE(stream ? "stream" : "offline");
            const auto found = stream ? streamed(take, notes) : offline(take, notes);
            EXPECT_EQ(found.size(), std::size(kClear) + std::size(kAccents));
            for (double t : kAccents) EXPECT_EQ(strokesNear(found, t + kGhostAfter, 40.0), 0) << t;
        }
    }
}
