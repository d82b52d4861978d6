// The onset function: how much the snare bands rose over their own level a
// few milliseconds before, summed over the bands. Ring and wire buzz only
// decay, so they score near zero; a new stroke, even a soft one on a loud tail,
// rises clearly in the upper bands, where the tail has long died away.
#pragma once

#include "tools/render/refine/envelope.h"
#include "tools/render/refine/refine_constants.h"

#include <vector>

struct OnsetFunction {
    std::vector<float> strength;  // per frame: summed rise of the snare bands (dB)
};

OnsetFunction computeOnsetFunction(const BandEnvelopes& env, double sampleRate, const RefineConstants& c);

// Frames whose strength is at least `minStrength` and the largest within the
// pick radius: one candidate per attack.
std::vector<size_t> pickCandidates(const OnsetFunction& f, const BandEnvelopes& env, double sampleRate,
                                   double minStrength, const RefineConstants& c);

// What one candidate's attack did, from the level before it to the loudest
// frame of its first milliseconds.
struct AttackRise {
    float riseDb = 0.0f;       // summed over the snare bands
    float addedCoreDb = -200.0f;  // energy added in the core bands (low, mid), dB
    std::array<float, kNumBands> bandRiseDb{};
    std::array<double, kNumBands> bandAdded{};  // energy each band added in the attack's first frames (linear)
    std::array<double, kNumBands> bandPeakAdded{};  // ...by the loudest frame of the whole attack (linear)
};

AttackRise measureAttack(const BandEnvelopes& env, size_t frame, double sampleRate, const RefineConstants& c);
