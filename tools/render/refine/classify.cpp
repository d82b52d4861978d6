#include "tools/render/refine/classify.h"

double lowBandShare(const std::array<double, kNumBands>& e) {
    const double total = e[kLowBand] + e[kMidBand] + e[kHighBand];
    return total > 0.0 ? e[kLowBand] / total : 0.0;
}

namespace {

bool sideStickBySound(const StrokeSound& k, bool trustPlugin, const RefineConstants& c) {
    // A head still ringing loudly from a stroke moments ago hides the low
    // band; a stroke that cannot rise above it there is a head hit in a fast
    // run (side-sticks sound a clear rise of the shell's low band).
    if (k.lowRiseDb < c.ringingHeadLowRiseDb) return false;
    // The wires tell first, where there was time to hear them: the stroke's
    // brightness can mislead both ways (a dark, woody cross-stick; a hi-hat
    // landing with a soft hit).
    if (k.sustain.known) {
        if (k.sustain.lowDb > -c.knockLowFallDb && k.sustain.midDb < -c.knockMidFallDb &&
            k.sustain.highDb < -c.knockHighFallDb)
            return true;
        if (k.sustain.midDb > -c.wiresMidFallDb) return false;
    }
    if (k.brightnessHz >= c.sideStickAboveHz && k.lowShare < c.sideStickLowShare) return true;
    if (k.brightnessHz <= c.hitBelowHz || k.lowShare >= c.hitLowShare) return false;
    if (k.pluginNote >= 0 && trustPlugin) return k.pluginSaidSideStick;
    return k.brightnessHz >= 0.5 * (c.sideStickAboveHz + c.hitBelowHz) && k.lowShare < c.sideStickLowShare;
}

}  // namespace

std::vector<bool> classifyStrokes(const float*, size_t, double, const BandEnvelopes&,
                                  const std::vector<StrokeSound>& strokes, const ClassSettings& s,
                                  const RefineConstants& c) {
    std::vector<bool> out(strokes.size(), false);
    if (!s.sideStickOn) return out;
    for (size_t i = 0; i < strokes.size(); ++i) out[i] = sideStickBySound(strokes[i], s.trustPluginClass, c);
    return out;
}
