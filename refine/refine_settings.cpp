#include "refine/refine_settings.h"

#include "params/velocity_curve.h"

int strokeVelocity(float level, bool sideStick, const RefineSettings& s) {
    const VelocityMapping& m = sideStick ? s.sideStick : s.hit;
    return mapVelocity(level * (sideStick ? s.ssGain : s.inputGain), m.min, m.max, m.curve);
}
