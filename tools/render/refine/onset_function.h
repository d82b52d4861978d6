// The onset function: how much the snare bands rose over their own level a
// few milliseconds before, summed over the bands. Ring and wire buzz only
// decay, so they score near zero; a new stroke, even a soft one on a loud tail,
// rises clearly in the upper bands, where the tail has long died away.
#pragma once

#include "refine/envelope_reading.h"
#include "refine/refine_constants.h"
#include "tools/render/refine/envelope.h"

#include <vector>

struct OnsetFunction {
    std::vector<float> strength;  // per frame: summed rise of the snare bands (dB)
};

OnsetFunction computeOnsetFunction(const BandEnvelopes& env, double sampleRate, const RefineConstants& c);

// Frames whose strength is at least `minStrength` and the largest within the
// pick radius: one candidate per attack.
std::vector<size_t> pickCandidates(const OnsetFunction& f, const BandEnvelopes& env, double sampleRate,
                                   double minStrength, const RefineConstants& c);
