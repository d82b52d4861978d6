// The kick's bleed against the snare's own strokes, by what a candidate's
// attack adds and rises below 120 Hz against the head's band: the kick alone
// adds some 10 dB more energy there and rises far more; a soft stroke struck
// with the kick adds energy in the head's band too, so less more below it; a
// deep snare's own stroke adds much below the band but rises no more there.
#include <gtest/gtest.h>

#include <cmath>

#include "refine/stroke_rules.h"

namespace {

constexpr float kLoudDb = 0.0f;  // the take's loud strokes add 0 dB

struct BleedCase {
    const char* what;
    double kickOverLowDb;      // energy added below 120 Hz over the head's band, by the attack's loudest moment
    float kickRiseOverLowDb;   // rise below 120 Hz over the head's band's
    double brightnessHz;
    StrokeVerdict expected;
};

CandidateAttack candidate(const BleedCase& bc) {
    CandidateAttack k;
    k.rise.riseDb = 40.0f;         // a clear rise...
    k.rise.addedCoreDb = -20.0f;   // ...20 dB under the loud strokes: a soft stroke, or bleed
    k.rise.bandRiseDb[kLowBand] = 10.0f;
    k.rise.bandRiseDb[kKickBand] = 10.0f + bc.kickRiseOverLowDb;
    k.rise.bandPeakAdded[kLowBand] = 1e-3;
    k.rise.bandPeakAdded[kKickBand] = 1e-3 * std::pow(10.0, bc.kickOverLowDb / 10.0);
    k.brightness = bc.brightnessHz;
    k.seen = true;
    return k;
}

TEST(KickBleed, TheKickAloneIsBleedAStrokeStruckWithItIsNot) {
    const BleedCase cases[] = {
        {"the kick alone", 10.0, 12.0, 3200.0, StrokeVerdict::kick},
        {"the kick with the hi-hat's tick, which rises in every band", 10.0, 0.0, 6800.0, StrokeVerdict::kick},
        {"a soft stroke struck with the kick", 7.5, 12.0, 3200.0, StrokeVerdict::stroke},
        {"a deep snare's own stroke", 9.0, 2.0, 2400.0, StrokeVerdict::stroke},
        {"a stroke with nothing below the head's band", -6.0, -4.0, 3000.0, StrokeVerdict::stroke},
    };
    const RefineConstants c;
    for (const BleedCase& bc : cases) {
        SCOPED_TRACE(bc.what);
        EXPECT_EQ(judgeCandidate(candidate(bc), kLoudDb, c), bc.expected);
    }
}

TEST(KickBleed, BleedAsLoudAsTheTakesStrokesIsAStroke) {
    // Whatever its low end, a candidate that adds nearly as much as the
    // take's loud strokes is one of them, struck together with the kick.
    CandidateAttack k = candidate({"", 10.0, 12.0, 3200.0, StrokeVerdict::stroke});
    k.rise.addedCoreDb = -5.0f;
    EXPECT_EQ(judgeCandidate(k, kLoudDb, RefineConstants{}), StrokeVerdict::stroke);
}

}  // namespace
