// Two instances of Tamborix Studio on two drums, each hearing the other's
// drum faintly: the crosstalk gate they share holds back the faint strokes,
// and the refiner adds none of them back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "studio_take.h"

namespace {

constexpr double kRate = 44100.0;

struct Pair {
    std::vector<TimedBytes> a, b;
};

// Drum A plays the demo take; drum B plays it too, `offset` samples later,
// and hears A at `bleed` of its level. A host runs A's block, then B's.
template <class Make>
Pair playTwo(Make make, int32_t block, double bleed, int64_t offset, bool sideSticksB = true) {
    const std::vector<float> a = withTail(shortDemoSignal(), kRate);
    std::vector<float> b(a.size(), 0.0f);
    for (size_t i = 0; i < a.size(); ++i) {
        b[i] = static_cast<float>(bleed) * a[i];
        if (static_cast<int64_t>(i) >= offset) b[i] += a[i - static_cast<size_t>(offset)];
    }
    FakeHost hostA, hostB;
    auto fxA = make(hostA);
    auto fxB = make(hostB);
    if (!sideSticksB) fxB->setParameter(kSsOn, 0.0f);
    for (size_t at = 0; at < a.size(); at += static_cast<size_t>(block)) {
        const int32_t n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(block), a.size() - at));
        hostA.process(*fxA, a.data() + at, nullptr, n);
        hostB.process(*fxB, b.data() + at, nullptr, n);
    }
    return {timedBytes(hostA), timedBytes(hostB)};
}

std::unique_ptr<AGain> makeStudio(FakeHost& host) {
    host.sampleRateAnswer = static_cast<VstIntPtr>(kRate);
    auto fx = std::make_unique<StudioEffect>(host.callback());
    host.bind(fx->getAeffect());
    fx->dispatcher(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    fx->dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
    return fx;
}

std::unique_ptr<AGain> makeFree(FakeHost& host) { return host.makeEffect(); }

// B's note-ons near A's strokes (B's bleed), moved back by `latency`.
int notesOnBleed(const std::vector<TimedBytes>& b, int64_t latency, int64_t offset) {
    int n = 0;
    for (const render::KnownStroke& k : shortDemo().strokes)
        for (const TimedBytes& e : b) {
            if ((e.status & 0xF0) != 0x90 || e.data2 == 0) continue;
            const int64_t t = e.time - latency;
            // Near a bleed onset, and not near one of B's own strokes.
            if (t < k.onset - 200 || t > k.onset + std::llround(0.03 * kRate)) continue;
            bool own = false;
            for (const render::KnownStroke& o : shortDemo().strokes)
                own |= std::llabs(t - (o.onset + offset)) < std::llround(0.03 * kRate);
            n += !own;
        }
    return n;
}

}  // namespace

// Drum B's own strokes (hits only: side-sticks off) are loud, A's bleed in
// B stays below the gate's level: Tamborix FREE's B holds the bleed back
// while A's notes close its gate, and Studio's B, whose refiner finds those
// strokes in the audio, sends no more of them, whatever the blocks (A's note
// may close B's gate a block after the bleed began). B's own strokes all
// come out, on time.
TEST(StudioGate, AddsNoStrokeTheGateHoldsBack) {
    const int64_t offset = std::llround(0.07 * kRate), latency = lookAheadSamples(kRate);
    for (int32_t block : {64, 512}) {
        for (double bleed : {0.05, 0.08}) {
            SCOPED_TRACE(testing::Message() << "block " << block << ", bleed " << bleed);
            const Pair f = playTwo(makeFree, block, bleed, offset, false);
            const Pair s = playTwo(makeStudio, block, bleed, offset, false);
            EXPECT_LE(notesOnBleed(s.b, latency, offset), notesOnBleed(f.b, 0, offset));
            EXPECT_LE(notesOnBleed(f.b, 0, offset), 1);  // the gate is closed at nearly every bleed stroke
            for (const render::KnownStroke& k : shortDemo().strokes) {
                int found = 0;
                for (const TimedBytes& e : s.b)
                    found += (e.status & 0xF0) == 0x90 && std::llabs(e.time - latency - (k.onset + offset)) <= std::llround(0.002 * kRate);
                EXPECT_EQ(found, 1) << "B's stroke at " << k.onset + offset;
            }
        }
    }
}
