// The onset function: how much the snare bands rose over their own level a
// few milliseconds before, summed over the bands. Ring and wire buzz only
// decay, so they score near zero; a new stroke, even a soft one on a loud tail,
// rises clearly in the upper bands, where the tail has long died away.
#pragma once

#include "refine/envelope_reading.h"
#include "refine/refine_constants.h"
#include "tools/render/refine/envelope.h"

#include <cstddef>
#include <vector>

// Frames whose strength is at least `minStrength` and the largest within the
// pick radius (the earlier of equals): one candidate per attack. The onset
// function is worked out only within the radius of the frame at hand, never
// for the whole take at once.
struct OnsetPick {
    size_t frame = 0;
    float strength = 0.0f;
};
std::vector<OnsetPick> pickOnsets(const BandEnvelopes& env, double sampleRate, double minStrength,
                                  const RefineConstants& c);
