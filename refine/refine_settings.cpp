#include "refine/refine_settings.h"

#include "params/mappings.h"
#include "params/parameters.h"
#include "params/velocity_curve.h"

int strokeVelocity(float level, bool sideStick, const RefineSettings& s) {
    const VelocityMapping& m = sideStick ? s.sideStick : s.hit;
    return mapVelocity(level * (sideStick ? s.ssGain : s.inputGain), m.min, m.max, m.curve);
}

RefineSettings settingsFromParameters(const float* p, int count) {
    RefineSettings s;
    if (!p || count < kNumParams) return s;
    s.hit = {velocityFromValue(p[kHitMin]), velocityFromValue(p[kHitMax]), p[kHitCurve]};
    s.sideStick = {velocityFromValue(p[kSsMin]), velocityFromValue(p[kSsMax]), p[kSsCurve]};
    s.inputGain = gainFromValue(p[kGain1]);
    s.ssGain = sideStickGainFromValue(p[kSsScaler]);
    s.sideStickOn = p[kSsOn] > 0.5f;
    // While Auto Input is still on, the plug-in sends every stroke of positive
    // polarity as a side-stick: its answer says nothing about the sound.
    s.trustPluginClass = p[kCalInput] <= 0.5f;
    return s;
}
