#include "refine/stroke_rules.h"

#include <algorithm>
#include <cmath>

namespace {

int64_t ms(double v, double rate) { return std::llround(v * rate / 1000.0); }

// The kick drum's bleed both rises far more below the snare's lowest band
// than in it and adds more energy there by the loudest moment of its attack
// (its boom, a cycle of 11 to 20 ms, builds slower than a stick's attack),
// and is much smaller than the snare's own strokes. Either alone can be a
// snare's: a long-ringing snare keeps its low band up between strokes, so a
// new stroke rises less there than below it, though it adds more; a deep
// snare (its head near 140 Hz) adds much energy below the band's edge, but
// rises there no more than in the head's band.
// With the hi-hat struck at the same moment the hat's tick rises in every
// band, the head's too; an attack brighter than any side-stick's then stands
// for the rise.
bool kickBleed(const CandidateAttack& k, float loudDb, const RefineConstants& c) {
    const auto& e = k.rise.bandPeakAdded;
    const bool risesBelow = k.rise.bandRiseDb[kKickBand] - k.rise.bandRiseDb[kLowBand] >= c.kickRiseOverLowDb ||
                            k.brightness >= c.hatBrightHz;
    return e[kKickBand] > 0.0 && 10.0 * std::log10(e[kKickBand] / std::max(e[kLowBand], 1e-30)) >= c.kickOverLowDb &&
           risesBelow && k.rise.addedCoreDb < loudDb - c.kickBelowLoudDb;
}

// The hi-hat's bleed: brighter than any side-stick, small in the core bands,
// and with hardly a rise in the low band, where a snare stroke's head sounds,
// or, where it sounds over silence and so rises in every band, adding far
// less energy there than above 7 kHz (a stroke, even a side-stick's bright
// click, sets the drum's body sounding in the low band).
bool hatBleed(const CandidateAttack& k, float loudDb, const RefineConstants& c) {
    const auto& e = k.rise.bandAdded;
    const bool quietBody = k.rise.bandRiseDb[kLowBand] < c.hatLowRiseDb ||
                           (e[kHatBand] > 0.0 && 10.0 * std::log10(e[kHatBand] / std::max(e[kLowBand], 1e-30)) >= c.hatOverLowDb);
    return k.brightness >= c.hatBrightHz && k.rise.addedCoreDb < loudDb - c.hatBelowLoudDb && quietBody;
}

}  // namespace

// A stroke: a clear rise of its own, or a weaker one that the plug-in also
// heard; never bleed.
StrokeVerdict judgeCandidate(const CandidateAttack& k, float loudDb, const RefineConstants& c) {
    if (kickBleed(k, loudDb, c)) return StrokeVerdict::kick;
    if (hatBleed(k, loudDb, c)) return StrokeVerdict::hiHat;
    // The plug-in's note lowers the bar; it never raises it.
    const double rise = k.seen ? std::min(c.keepStrength, c.addStrength) : c.addStrength;
    const double below = k.seen ? std::max(c.keepBelowLoudDb, c.addBelowLoudDb) : c.addBelowLoudDb;
    if (k.rise.riseDb < rise) return StrokeVerdict::weak;
    if (k.rise.addedCoreDb < loudDb - below) return StrokeVerdict::small;
    return StrokeVerdict::stroke;
}

StrokeVerdict againstLastStroke(StrokeVerdict v, const CandidateAttack& k, const CandidateAttack* last, double rate,
                                const RefineConstants& c) {
    if (!last) return v;
    const int64_t since = k.onset - last->onset;
    // In a fast run the next stroke lands on the last one's ringing tail and
    // cannot rise far above it, but it adds about as much energy as that
    // stroke did; its ring swelling adds far less.
    if (v == StrokeVerdict::weak && k.rise.riseDb >= c.runStrength && since < ms(c.runGapMs, rate) &&
        k.rise.addedCoreDb >= last->rise.addedCoreDb - c.runBelowLastDb)
        v = StrokeVerdict::stroke;
    // In the ring of a much louder stroke moments ago the tail swells and
    // what lies on the drum rattles back; a new stroke must rise further
    // above that tail than elsewhere.
    if (v == StrokeVerdict::stroke && since < ms(c.shadowMs, rate) &&
        k.rise.addedCoreDb < last->rise.addedCoreDb - c.shadowBelowDb && k.rise.riseDb < c.shadowStrength)
        v = StrokeVerdict::ring;
    // A second swell of the same attack: soon after a much stronger onset,
    // or the wires' echo of a stroke, with no new blow on the head.
    if (v == StrokeVerdict::stroke &&
        ((since < ms(c.maskMs, rate) && k.rise.riseDb < c.maskShare * last->rise.riseDb) ||
         (since < ms(c.wireEchoMs, rate) && k.rise.bandRiseDb[kLowBand] < c.wireEchoLowRiseDb)))
        v = StrokeVerdict::sameAttack;
    return v;
}
