// The streaming refinement decides as the offline one does where the
// look-ahead shows what the offline one hears, whatever the blocks, and hands
// each stroke over in time to be sent at its onset plus the latency.
#include <gtest/gtest.h>

#include <algorithm>

#include "refine/streaming_refiner.h"
#include "tests/tools/refine_fixtures.h"
#include "tools/render/refine/refine.h"

using namespace refine_fixtures;

namespace {

struct Streamed {
    StreamStroke stroke;
    int64_t handedOverAt = 0;  // the stream's position when the stroke came out
};

// The take in blocks of `block` samples, the detector's notes given with the
// block that holds them, then silence for the look-ahead.
std::vector<Streamed> stream(StreamingRefiner& r, const Take& take, std::vector<PluginNote> notes, size_t block) {
    std::vector<float> audio(take.audio);
    audio.resize(audio.size() + static_cast<size_t>(r.latency()) + at(0.1), 0.0f);
    std::sort(notes.begin(), notes.end(), [](const PluginNote& a, const PluginNote& b) { return a.sample < b.sample; });
    std::vector<Streamed> out;
    size_t next = 0;
    for (size_t i = 0; i < audio.size(); i += block) {
        const size_t n = std::min(block, audio.size() - i);
        for (; next < notes.size() && notes[next].sample < static_cast<int64_t>(i + n); ++next)
            r.addDetectorNote(notes[next].sample, notes[next].sideStick);
        r.process(audio.data() + i, n);
        StreamStroke s;
        while (r.popStroke(s)) out.push_back({s, r.position()});
    }
    return out;
}

std::vector<Streamed> stream(const Take& take, const std::vector<PluginNote>& notes, double lookAheadMs,
                             size_t block = 256, const RefineSettings& settings = {}) {
    StreamingRefiner r;
    r.prepare(kRate, lookAheadMs);
    r.setSettings(settings);
    return stream(r, take, notes, block);
}

PluginNote decidedAfter(double onset, bool sideStick = false) { return {at(onset + 0.004), sideStick, 100}; }

// A groove of head hits and side-sticks, with the ring of a loud stroke that
// the detector took for a second stroke, and a soft stroke it missed.
struct Groove {
    Take take{2.0};
    std::vector<PluginNote> notes;
    Groove() {
        take.hit(0.20, 0.8, 11);
        take.sideStick(0.55, 0.3);
        take.hit(0.90, 0.6, 13);
        take.hit(1.25, 0.2, 14);   // missed by the detector
        take.sideStick(1.60, 0.4);
        notes = {decidedAfter(0.20), {at(0.245), false, 50}, decidedAfter(0.55, true), decidedAfter(0.90),
                 decidedAfter(1.60, true)};
    }
};

TEST(StreamingRefiner, DecidesTheGrooveAsTheOfflineRefinementDoes) {
    const Groove g;
    RefineSettings settings;
    settings.trustPluginClass = false;
    const std::vector<RefinedNote> offline =
        refineNotes(g.take.audio.data(), g.take.audio.size(), kRate, g.notes, settings);
    const std::vector<Streamed> streamed = stream(g.take, g.notes, 40.0, 256, settings);
    ASSERT_EQ(offline.size(), 5u);
    ASSERT_EQ(streamed.size(), offline.size());
    for (size_t i = 0; i < offline.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(streamed[i].stroke.onset, offline[i].sample);
        EXPECT_EQ(streamed[i].stroke.sideStick, offline[i].sideStick);
        EXPECT_EQ(streamed[i].stroke.velocity, offline[i].velocity);
        EXPECT_EQ(streamed[i].stroke.detectorSample >= 0, offline[i].origin == RefinedNote::Origin::kept);
    }
    // The missed soft stroke is added; the ring's note finds no stroke.
    EXPECT_EQ(streamed[3].stroke.detectorSample, -1);
    EXPECT_EQ(streamed[0].stroke.detectorSample, g.notes[0].sample);
}

TEST(StreamingRefiner, TheBlocksChangeNothing) {
    const Groove g;
    const std::vector<Streamed> reference = stream(g.take, g.notes, 30.0, 4096);
    ASSERT_FALSE(reference.empty());
    for (size_t block : {1, 2, 7, 64, 441, 512, 1000, 4096}) {
        SCOPED_TRACE(block);
        const std::vector<Streamed> s = stream(g.take, g.notes, 30.0, block);
        ASSERT_EQ(s.size(), reference.size());
        for (size_t i = 0; i < s.size(); ++i) {
            EXPECT_EQ(s[i].stroke.onset, reference[i].stroke.onset);
            EXPECT_EQ(s[i].stroke.sideStick, reference[i].stroke.sideStick);
            EXPECT_EQ(s[i].stroke.velocity, reference[i].stroke.velocity);
            EXPECT_EQ(s[i].stroke.detectorSample, reference[i].stroke.detectorSample);
        }
    }
}

TEST(StreamingRefiner, EveryStrokeIsHandedOverByItsOnsetPlusTheLatency) {
    const Groove g;
    for (double ms : {5.0, 10.0, 20.0, 40.0, 50.0}) {
        SCOPED_TRACE(ms);
        StreamingRefiner r;
        r.prepare(kRate, ms);
        EXPECT_EQ(r.latency(), at(ms / 1000.0));
        const std::vector<Streamed> s = stream(r, g.take, g.notes, 1);
        ASSERT_FALSE(s.empty());
        for (const Streamed& x : s) EXPECT_LE(x.handedOverAt, x.stroke.onset + r.latency());
    }
}

TEST(StreamingRefiner, ResetStartsTheStreamAfresh) {
    const Groove g;
    StreamingRefiner r;
    r.prepare(kRate, 30.0);
    const std::vector<Streamed> first = stream(r, g.take, g.notes, 333);
    // Half a take, then Reset in the middle of a stroke's look-ahead.
    Take half(0.92);
    half.hit(0.90, 0.6);
    std::vector<float> part(half.audio);
    r.process(part.data(), part.size());
    r.reset();
    StreamStroke dropped;
    EXPECT_FALSE(r.popStroke(dropped)) << "strokes decided before Reset are forgotten";
    EXPECT_EQ(r.position(), 0);
    const std::vector<Streamed> again = stream(r, g.take, g.notes, 333);
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(again[i].stroke.onset, first[i].stroke.onset);
        EXPECT_EQ(again[i].stroke.velocity, first[i].stroke.velocity);
        EXPECT_EQ(again[i].stroke.detectorSample, first[i].stroke.detectorSample);
    }
}

}  // namespace

namespace {

// A calibration section: six side-sticks from soft to hard, dark woody
// knocks that sound like hits, then three hits. `pluginSaysSideStick`: the
// detector's note for every stroke is a side-stick, as while Auto Input is on.
struct DarkKnockSection {
    Take take{4.4};
    std::vector<PluginNote> notes;
    explicit DarkKnockSection(bool pluginSaysSideStick) {
        for (int i = 0; i < 6; ++i) {
            const double t = 0.2 + 0.4 * i;
            take.darkCrossStick(t, 0.1 + 0.08 * i);
            notes.push_back(decidedAfter(t, true));
        }
        for (int i = 0; i < 3; ++i) {
            take.hit(2.6 + 0.4 * i, 0.4 + 0.1 * i, static_cast<uint32_t>(11 + i));
            notes.push_back(decidedAfter(2.6 + 0.4 * i, pluginSaysSideStick));
        }
    }
};

TEST(StreamingRefiner, CalibrationSectionsOwnStrokesAreToldWhileItGoesOn) {
    // Before the section ends nothing tells the kit's two sounds, but the
    // section's strokes so far do (it opens with its side-sticks).
    const DarkKnockSection section(false);
    RefineSettings s;
    s.calibrationEnd = at(4.0);
    const std::vector<Streamed> out = stream(section.take, section.notes, StreamingRefiner::kDefaultLookAheadMs, 256, s);
    ASSERT_EQ(out.size(), 9u);
    for (size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].stroke.sideStick, i < 6);
    }
}

}  // namespace

namespace {

// A section of side-sticks only (no hits to tell the kit's two sounds), then
// the groove: the section's side-sticks leave the wires silent because they
// are side-sticks, so the groove's strokes after it are no take whose wires
// are off (where every stroke would be a hit until a second sound shows).
TEST(StreamingRefiner, SectionOfSideSticksDoesNotTellTheWiresAreOff) {
    Take take(5.6);
    std::vector<PluginNote> notes;
    std::vector<bool> sideStick;
    for (int i = 0; i < 8; ++i) {
        const double t = 0.2 + 0.4 * i;
        take.sideStick(t, 0.2 + 0.05 * i);
        notes.push_back(decidedAfter(t, true));
        sideStick.push_back(true);
    }
    struct Stroke {
        double seconds;
        bool sideStick;
    };
    for (const Stroke s : {Stroke{3.6, true}, Stroke{3.9, false}, Stroke{4.2, false}, Stroke{4.5, true},
                           Stroke{4.8, false}, Stroke{5.1, true}}) {
        if (s.sideStick) take.sideStick(s.seconds, 0.4);
        else take.hit(s.seconds, 0.5, 17);
        notes.push_back(decidedAfter(s.seconds, s.sideStick));
        sideStick.push_back(s.sideStick);
    }
    RefineSettings settings;
    settings.calibrationEnd = at(3.3);
    const std::vector<Streamed> out = stream(take, notes, StreamingRefiner::kDefaultLookAheadMs, 256, settings);
    ASSERT_EQ(out.size(), sideStick.size());
    for (size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].stroke.sideStick, sideStick[i]);
    }
}

}  // namespace

namespace {

// With Auto Input on throughout (the factory program), a section may be going
// on but nobody knows: a groove of hits and side-sticks is decided as in a
// take without a section, not against its own strokes as a calibration's
// side-sticks would be.
TEST(StreamingRefiner, GrooveInASectionNobodyEndsIsDecidedAsWithoutOne) {
    const Groove g;
    RefineSettings without;
    without.trustPluginClass = false;  // Auto Input on: the plug-in's class says nothing
    RefineSettings open = without;
    open.calibrationEnd = RefineSettings::kSectionOpen;
    const std::vector<Streamed> reference = stream(g.take, g.notes, StreamingRefiner::kDefaultLookAheadMs, 256, without);
    const std::vector<Streamed> s = stream(g.take, g.notes, StreamingRefiner::kDefaultLookAheadMs, 256, open);
    ASSERT_EQ(reference.size(), 5u);
    ASSERT_EQ(s.size(), reference.size());
    for (size_t i = 0; i < s.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s[i].stroke.sideStick, reference[i].stroke.sideStick);
        EXPECT_EQ(s[i].stroke.sideStick, i == 1 || i == 4);
    }
}

}  // namespace

namespace {

// Auto Input on, nobody has ended the section yet: the calibration's dark
// knocks from soft to hard sound like hits to a take without a section, but
// each is louder than the one before, so they are the routine's side-sticks;
// the hits that close it sound far from them. Only the very first stroke
// cannot tell (a groove begins the same way), so it is left to its sound.
TEST(StreamingRefiner, OpenSectionsSideSticksFromSoftToHardAreToldAsTheyCome) {
    const DarkKnockSection section(true);
    RefineSettings s;
    s.trustPluginClass = false;
    s.calibrationEnd = RefineSettings::kSectionOpen;
    const std::vector<Streamed> out = stream(section.take, section.notes, StreamingRefiner::kDefaultLookAheadMs, 256, s);
    ASSERT_EQ(out.size(), 9u);
    for (size_t i = 1; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].stroke.sideStick, i < 6);
    }
}

}  // namespace
