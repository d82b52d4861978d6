// What the refinement measures about one stroke in the audio: where it
// starts, how loud it is and how bright its attack sounds.
#pragma once

#include "tools/render/refine/refine_constants.h"

#include <cstddef>

// The stroke's onset sample: searching back from the end of the frame where
// its rise peaked, the first sample whose magnitude (above the kick band)
// reaches a share of the attack's peak over the level just before.
long strokeOnset(const float* audio, size_t count, double sampleRate, long frameEnd, const RefineConstants& c);

// The stroke's peak magnitude from its onset until `limit` (exclusive).
float strokeLevel(const float* audio, size_t count, long onset, long limit);

// The attack's mean frequency (Hz) over its first milliseconds, from the
// energy of the signal's slope against its own, with the energy of the
// moments before the onset taken off both; 0 when there is no attack energy.
double attackBrightness(const float* audio, size_t count, double sampleRate, long onset, const RefineConstants& c);
