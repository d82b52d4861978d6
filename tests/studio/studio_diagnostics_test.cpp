// Tamborix Studio with Debug on: the detector's diagnostic notes keep their
// place in the stream, the latency later, and none of them is taken for a
// trigger note, whatever note numbers the hits and side-sticks are sent on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "studio_take.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int32_t kBlock = 512;

struct NoteSetup {
    int32_t hitNote, ssNote;
    bool debug;
};

void configure(AudioEffectX& fx, const NoteSetup& s) {
    fx.setParameter(kHitNote, static_cast<float>(s.hitNote) / 127.0f);
    fx.setParameter(kSsNote, static_cast<float>(s.ssNote) / 127.0f);
    fx.setParameter(kDebug, s.debug ? 1.0f : 0.0f);
}

// The demo take with Auto Input off at the first block after its
// calibration section, as the renderer's --calibrate plays it.
template <class Effect>
std::vector<TimedBytes> play(FakeHost& host, Effect& fx, const NoteSetup& s) {
    configure(fx, s);
    const std::vector<float> signal = withTail(shortDemoSignal(), kRate);
    const int64_t end = std::llround(shortDemo().calibrateSeconds * kRate) / kBlock * kBlock + kBlock;
    for (size_t at = 0; at < signal.size(); at += kBlock) {
        if (static_cast<int64_t>(at) == end) fx.setParameter(kCalInput, 0.0f);
        const size_t n = std::min<size_t>(kBlock, signal.size() - at);
        host.process(fx, signal.data() + at, nullptr, static_cast<int32_t>(n));
    }
    return timedBytes(host);
}

std::vector<TimedBytes> studio(const NoteSetup& s) {
    StudioRun r;
    return play(r.host, *r.fx, s);
}

std::vector<TimedBytes> free(const NoteSetup& s) {
    FakeHost host;
    auto fx = host.makeEffect();
    return play(host, *fx, s);
}

std::vector<TimedBytes> sorted(std::vector<TimedBytes> v) {
    std::sort(v.begin(), v.end(), [](const TimedBytes& a, const TimedBytes& b) {
        return std::tie(a.time, a.status, a.data1, a.data2) < std::tie(b.time, b.status, b.data1, b.data2);
    });
    return v;
}

// What Debug adds to Tamborix FREE's stream: its diagnostic notes.
std::vector<TimedBytes> diagnostics(const NoteSetup& s) {
    const std::vector<TimedBytes> on = sorted(free({s.hitNote, s.ssNote, true}));
    const std::vector<TimedBytes> off = sorted(free({s.hitNote, s.ssNote, false}));
    std::vector<TimedBytes> added;
    std::set_difference(on.begin(), on.end(), off.begin(), off.end(), std::back_inserter(added),
                        [](const TimedBytes& a, const TimedBytes& b) {
                            return std::tie(a.time, a.status, a.data1, a.data2) <
                                   std::tie(b.time, b.status, b.data1, b.data2);
                        });
    return added;
}

}  // namespace

// Studio with Debug on sends what it sends with Debug off, and beside it
// every diagnostic note Tamborix FREE sends, the latency later, in time
// order. The note numbers include diagnostic codes that carry no second
// value (10 every decision, 17 every stroke's end, 19 every crossing).
TEST(StudioDiagnostics, NoneIsTakenForATriggerNoteAndAllLeaveTheLatencyLater) {
    const int64_t latency = lookAheadSamples(kRate);
    for (const NoteSetup s : {NoteSetup{38, 37, true}, NoteSetup{10, 17, true}, NoteSetup{17, 10, true}, NoteSetup{19, 19, true}}) {
        SCOPED_TRACE(testing::Message() << "hit " << s.hitNote << ", side-stick " << s.ssNote);
        const std::vector<TimedBytes> withDebug = studio(s);
        const std::vector<TimedBytes> withoutDebug = studio({s.hitNote, s.ssNote, false});
        std::vector<TimedBytes> diag = diagnostics(s);
        ASSERT_GT(diag.size(), 200u);
        for (TimedBytes& e : diag) e.time += latency;
        std::vector<TimedBytes> expected = withoutDebug;
        expected.insert(expected.end(), diag.begin(), diag.end());
        EXPECT_EQ(sorted(withDebug), sorted(expected));
        for (size_t i = 1; i < withDebug.size(); ++i) ASSERT_LE(withDebug[i - 1].time, withDebug[i].time) << i;
    }
}
