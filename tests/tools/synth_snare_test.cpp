// The corpus's procedural snare: what its one-shots must be for the rules to
// meet them as a drum's sounds (a head hit's wires buzz on after the attack,
// a side-stick's knock does not; a harder stroke is brighter), and the same
// kit from the same seed on every run.
#include <gtest/gtest.h>

#include "tools/corpus/synth_snare.h"
#include "refine/biquad.h"

#include <cmath>

namespace {

constexpr int kRate = 44100;

// Energy of the 1-7 kHz bands (the wires' buzz and the stick's click) from
// `fromMs` to `toMs` after the one-shot's onset.
double upperEnergy(const OneShot& s, double fromMs, double toMs) {
    Biquad hp = Biquad::highPass(1000.0, kRate), lp = Biquad::lowPass(7000.0, kRate);
    double e = 0.0;
    for (size_t i = 0; i < s.samples.size(); ++i) {
        const double y = lp.process(hp.process(s.samples[i]));
        const double ms = (static_cast<double>(i) - static_cast<double>(s.onset)) * 1000.0 / kRate;
        if (ms >= fromMs && ms < toMs) e += y * y;
    }
    return e;
}

double db(double ratio) { return 10.0 * std::log10(ratio); }

TEST(SynthSnare, OneShotsAreNormalisedAndStartAtTheirOnset) {
    const KitSounds kit = synthSnareKit(randomSynthVoicing(101), kRate, 4, 102);
    ASSERT_EQ(kit.snare.size(), 4u);
    ASSERT_EQ(kit.sideStick.size(), 4u);
    for (const auto* layers : {&kit.snare, &kit.sideStick}) {
        for (const OneShot& s : *layers) {
            float peak = 0.0f;
            for (float v : s.samples) {
                ASSERT_TRUE(std::isfinite(v));
                peak = std::max(peak, std::fabs(v));
            }
            EXPECT_NEAR(peak, 1.0f, 1e-6f);
            // The truth's onset: the first sample at a tenth of the peak,
            // within the first 2 ms (a struck drum sounds at once).
            EXPECT_EQ(s.onset, soundOnset(s.samples));
            EXPECT_LE(s.onset, kRate / 500);
        }
    }
}

TEST(SynthSnare, HitsWiresBuzzOnWhereTheSideSticksKnockHasGone) {
    // Voices with their wires on: 20 to 50 ms after the attack a hit keeps
    // far more of its upper bands against its first 5 ms than a side-stick.
    int voicesWithWires = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        SynthSnareVoicing v = randomSynthVoicing(seed);
        if (v.wireLevel < 0.3 || v.wireDecay < 0.15) continue;
        ++voicesWithWires;
        SCOPED_TRACE(seed);
        const KitSounds kit = synthSnareKit(v, kRate, 3, seed + 1);
        const OneShot& hit = kit.snare.back();
        const OneShot& stick = kit.sideStick.back();
        const double hitHold = db(upperEnergy(hit, 20, 50) / upperEnergy(hit, 0, 5));
        const double stickHold = db(upperEnergy(stick, 20, 50) / upperEnergy(stick, 0, 5));
        EXPECT_GT(hitHold, stickHold + 6.0);
    }
    EXPECT_GE(voicesWithWires, 5);
}

TEST(SynthSnare, ASeedNamesOneKit) {
    const KitSounds a = synthSnareKit(randomSynthVoicing(7), kRate, 2, 8);
    const KitSounds b = synthSnareKit(randomSynthVoicing(7), kRate, 2, 8);
    const KitSounds other = synthSnareKit(randomSynthVoicing(9), kRate, 2, 10);
    EXPECT_EQ(a.snare[1].samples, b.snare[1].samples);
    EXPECT_EQ(a.sideStick[0].samples, b.sideStick[0].samples);
    EXPECT_NE(a.snare[1].samples, other.snare[1].samples);
}

}  // namespace
