#include "tools/render/refine/classify.h"

double lowBandShare(const std::array<double, kNumBands>& e) {
    const double total = e[kLowBand] + e[kMidBand] + e[kHighBand];
    return total > 0.0 ? e[kLowBand] / total : 0.0;
}

namespace {

// A head still ringing loudly from a stroke moments ago hides the low band; a
// stroke that cannot rise above it there is a head hit in a fast run
// (side-sticks sound a clear rise of the shell's low band).
bool onRingingHead(const StrokeSound& k, const RefineConstants& c) { return k.lowRiseDb < c.ringingHeadLowRiseDb; }

// The shell's knock without the wires: the low band rings on while the mid and
// high bands are gone. A side-stick, however darkly its attack sounds.
bool knockWithoutWires(const StrokeSound& k, const RefineConstants& c) {
    return k.sustain.known && k.sustain.lowDb > -c.knockLowFallDb && k.sustain.midDb < -c.knockMidFallDb &&
           k.sustain.highDb < -c.knockHighFallDb;
}

bool wiresBuzz(const StrokeSound& k, const RefineConstants& c) {
    return k.sustain.known && k.sustain.midDb > -c.wiresMidFallDb;
}

// An attack that sounds like a head hit's: dull, or much of it in the low band.
bool darkAttack(const StrokeSound& k, const RefineConstants& c) {
    return k.brightnessHz <= c.hitBelowHz || k.lowShare >= c.hitLowShare;
}

// The attack's sound: a side-stick clicks far brighter than a head hit and
// puts little of its attack in the head's low band. The high band after it
// tells the rest: a side-stick's click is gone from it within some 15 ms,
// while a hit's wires buzz on there, also under a hi-hat that made its attack
// bright. Between the clear cases, the plug-in's answer where it means
// something.
bool sideStickByAttack(const StrokeSound& k, bool trustPlugin, const RefineConstants& c) {
    if (darkAttack(k, c)) return false;
    if (k.sustain.known && k.sustain.highDb < -c.clickHighFallDb) return true;
    if (k.sustain.known && k.sustain.highDb > -c.wiresHighFallDb) return false;
    if (k.brightnessHz >= c.sideStickAboveHz && k.lowShare < c.sideStickLowShare) return true;
    if (k.pluginNote >= 0 && trustPlugin) return k.pluginSaidSideStick;
    return k.brightnessHz >= 0.5 * (c.sideStickAboveHz + c.hitBelowHz) && k.lowShare < c.sideStickLowShare;
}

}  // namespace

std::vector<bool> classifyStrokes(const float*, size_t, double, const BandEnvelopes&,
                                  const std::vector<StrokeSound>& strokes, const ClassSettings& s,
                                  const RefineConstants& c) {
    std::vector<bool> out(strokes.size(), false);
    if (!s.sideStickOn) return out;
    // The strokes of a take come from one drum, so the take tells what its
    // strokes sound like. Its wires are on when some strokes leave them
    // buzzing; then a dark stroke that leaves them silent is no head hit but
    // the shell's knock. When its side-sticks are such dark knocks, a bright
    // attack is no side-stick of it but a hit under something bright (a
    // hi-hat, the rim), which the wires' buzz confirms.
    long buzzing = 0, knocks = 0;
    for (const StrokeSound& k : strokes) {
        if (onRingingHead(k, c)) continue;
        buzzing += wiresBuzz(k, c);
        knocks += knockWithoutWires(k, c) && darkAttack(k, c);
    }
    const bool wiresOn = static_cast<double>(buzzing) >= c.wiresOnLeast;
    const bool darkSideSticks = wiresOn && static_cast<double>(knocks) >= c.darkSideSticksLeast;
    for (size_t i = 0; i < strokes.size(); ++i) {
        const StrokeSound& k = strokes[i];
        if (onRingingHead(k, c)) out[i] = false;
        else if (wiresOn && knockWithoutWires(k, c)) out[i] = true;
        else if (darkSideSticks && wiresBuzz(k, c)) out[i] = false;
        else out[i] = sideStickByAttack(k, s.trustPluginClass, c);
    }
    return out;
}
