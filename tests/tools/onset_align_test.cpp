// Onset alignment on small synthetic strokes with a known first sample.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tools/render/demo_take.h"
#include "tools/render/onset_align.h"

using namespace render;

namespace {

// Places strokes at a known sample in a synthetic background and checks that findOnset, given a
// later decision sample and an earliest bound, gets back to the stroke's start. background() makes
// the bed, and addHit, addSideStick or addSwell adds the stroke on top. The last test runs
// alignOnsets over a note list instead. All noise comes from fixed seeds, so the tolerances in
// samples hold from run to run.
constexpr double kRate = 44100.0;
constexpr int64_t kOnset = 20000;
constexpr double kPi = 3.14159265358979323846;

enum class Background { Silence, HumAndRumble, WhiteNoise };

std::vector<float> background(Background kind, size_t n) {
    std::vector<float> x(n, 0.0f);
    uint32_t s = 12345;
    double rumble = 0.0;
    for (size_t i = 0; i < n; ++i) {
        // A linear congruential generator; the unsigned product wraps modulo 2^32 by design.
        // Dropping the low 8 bits leaves 24, which the next line scales to -1 up to just below 1.
        s = s * 1664525u + 1013904223u;
        const double u = (s >> 8) / 8388608.0 - 1.0;
        if (kind == Background::HumAndRumble) {
            // A one-pole low-pass that moves 2% of the way to the noise on each sample, a corner
            // near 140 Hz, so that only slow drift is left.
            rumble += 0.02 * (u - rumble);
            x[i] = static_cast<float>(0.0015 * std::sin(2 * kPi * 50 * i / kRate) + 0.002 * rumble);
        } else if (kind == Background::WhiteNoise) {
            x[i] = static_cast<float>(0.0005 * u);
        }
    }
    return x;
}

// A 200 Hz tone whose amplitude swells in over `attackMs` (raised cosine) and
// then decays; polarity by the sign of `level`.
void addSwell(std::vector<float>& x, int64_t at, float level, double attackMs) {
    // 0.3 s is ten decay constants, so the tone has fallen to about 0.00005 of its level where it
    // is cut off.
    const int64_t n = static_cast<int64_t>(0.3 * kRate);
    for (int64_t i = 0; i < n && at + i < static_cast<int64_t>(x.size()); ++i) {
        const double t = i / kRate;
        // With a 1 ms attack the factor is 0.5 at 0.5 ms and reaches 1 after about 44 samples,
        // which is also the tolerance of the swell case.
        const double swell = t * 1000 < attackMs ? 0.5 - 0.5 * std::cos(kPi * t * 1000 / attackMs) : 1.0;
        x[static_cast<size_t>(at + i)] += static_cast<float>(level * swell * std::sin(2 * kPi * 200 * t) * std::exp(-t / 0.03));
    }
}

}  // namespace

// Each case: a background, a stroke with a known first sample, the delay of
// the plug-in's decision, and how close the found onset must be.
TEST(OnsetAlign, FindsTheFirstSampleOfTheRise) {
    struct Case {
        const char* what;
        Background bg;
        char shape;  // h hit, s side-stick, w soft swell, n hit of negative polarity
        float level;
        int64_t delay;
        int64_t tolerance;  // samples
        bool previousStroke;
    } cases[] = {
        {"hit in silence, early decision", Background::Silence, 'h', 0.4f, 168, 1, false},
        {"soft hit in silence, late decision", Background::Silence, 'h', 0.03f, 1400, 1, false},
        {"hit over hum and rumble", Background::HumAndRumble, 'h', 0.3f, 168, 2, false},
        {"ghost note over hum and rumble", Background::HumAndRumble, 'h', 0.04f, 900, 3, false},
        {"side-stick over hum and rumble", Background::HumAndRumble, 's', 0.2f, 50, 2, false},
        {"negative stroke", Background::HumAndRumble, 'n', 0.3f, 120, 2, false},
        {"hit in white noise", Background::WhiteNoise, 'h', 0.2f, 168, 4, false},
        {"1 ms swell", Background::WhiteNoise, 'w', 0.3f, 400, 44, false},
        {"hit 90 ms after a louder one", Background::HumAndRumble, 'h', 0.25f, 168, 10, true},
    };
    for (const Case& c : cases) {
        std::vector<float> x = background(c.bg, 60000);
        if (c.previousStroke) addHit(x, kOnset - static_cast<int64_t>(0.09 * kRate), 0.5f, kRate, 3);
        switch (c.shape) {
        case 'h': addHit(x, kOnset, c.level, kRate, 7); break;
        case 'n': {
            // The hit is rendered into an empty buffer and subtracted, which turns over the stroke
            // alone and leaves the background as it was.
            std::vector<float> stroke(x.size(), 0.0f);
            addHit(stroke, kOnset, c.level, kRate, 7);
            for (size_t i = 0; i < x.size(); ++i) x[i] -= stroke[i];
            break;
        }
        case 's': addSideStick(x, kOnset, c.level, kRate); break;
        default: addSwell(x, kOnset, c.level, 1.0); break;
        }
        // The earlier stroke starts about 3969 samples before kOnset, near 16031. The bound lies
        // 200 samples after that, near 16231, so the earlier start is out of reach but its ringing
        // is still in the search range.
        const int64_t earliest = c.previousStroke ? kOnset - static_cast<int64_t>(0.09 * kRate) + 200 : 0;
        const int64_t found = findOnset(x, kRate, kOnset + c.delay, earliest);
        // -1 means that no onset was found; stopping here keeps it from being reported as a
        // distance.
        ASSERT_GE(found, 0) << c.what;
        EXPECT_LE(std::llabs(found - kOnset), c.tolerance) << c.what << ": found " << found - kOnset;
    }
}

TEST(OnsetAlign, GivesUpWithoutAQuietPoint) {
    std::vector<float> tone(20000);
    // The tone runs at full level from the first sample, so there is no quiet stretch before the
    // decision from which a rise could be measured.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<float>(0.5 * std::sin(2 * kPi * 200 * i / kRate));
    EXPECT_EQ(findOnset(tone, kRate, 15000, 0), -1);
    // The decision sample lies past the end of an empty take; the answer is -1 here too.
    EXPECT_EQ(findOnset({}, kRate, 10, 0), -1);
    EXPECT_EQ(findOnset(tone, kRate, 100, 0), -1);  // less than one envelope window to look at
}

TEST(OnsetAlign, NeverReachesBackPastTheEarliestSample) {
    std::vector<float> x = background(Background::HumAndRumble, 60000);
    addHit(x, kOnset, 0.4f, kRate, 1);
    addHit(x, kOnset + 3000, 0.4f, kRate, 2);
    // Bounded at the first stroke's decision, the second finds its own onset.
    EXPECT_NEAR(static_cast<double>(findOnset(x, kRate, kOnset + 3168, kOnset + 169)), kOnset + 3000, 10);
    // The bound lies 100 samples after the true onset, so the right answer is out of range. Giving
    // up or a sample inside the bound are both accepted, but nothing earlier.
    const int64_t bounded = findOnset(x, kRate, kOnset + 168, kOnset + 100);
    EXPECT_TRUE(bounded == -1 || bounded >= kOnset + 100) << bounded;
}

TEST(OnsetAlign, MovesHitsAndSideSticksWholeAndLeavesOtherNotes) {
    std::vector<float> x = background(Background::HumAndRumble, 60000);
    addHit(x, kOnset, 0.4f, kRate, 1);
    Note hit;
    hit.kind = StrokeClass::Hit;
    // The note-on is one sample after the decision, so this equals a delay of 168 in the cases
    // above.
    hit.pluginOn = hit.on = kOnset + 169;
    hit.pluginOff = hit.off = hit.on + 2205;
    Note other = hit;
    other.kind = StrokeClass::Other;
    other.pluginOn = other.on = 40000;
    other.pluginOff = other.off = 42205;
    NoteList notes = {hit, other};
    alignOnsets(x, kRate, notes);
    EXPECT_TRUE(notes[0].aligned);
    EXPECT_NEAR(static_cast<double>(notes[0].on), kOnset, 2);
    // The note-off moves back by the same amount as the note-on, which keeps the length at 2205,
    // while pluginOn still holds the time the plug-in gave.
    EXPECT_EQ(notes[0].off - notes[0].on, 2205);
    EXPECT_EQ(notes[0].pluginOn, kOnset + 169);
    EXPECT_FALSE(notes[1].aligned);
    EXPECT_EQ(notes[1].on, 40000);
    EXPECT_EQ(notes[1].off, 42205);
}
