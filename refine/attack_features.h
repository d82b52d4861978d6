// What the refinement measures about one stroke in the samples: where it
// starts, how loud it is and how bright its attack sounds. Each works in a
// scratch buffer the caller owns (at least scratchSamples() long), so that a
// stream can measure without allocating.
#pragma once

#include <cstdint>

#include "refine/refine_constants.h"
#include "refine/sample_window.h"

#include <cstddef>

// The scratch both measurements need at this rate.
size_t attackScratchSamples(double sampleRate, const RefineConstants& c);

// The stroke's onset sample: searching back from the end of the frame where
// its rise peaked, the first sample whose magnitude (above the kick band)
// reaches a share of the attack's peak over the level just before.
int64_t strokeOnset(const SampleWindow& audio, double sampleRate, int64_t frameEnd, const RefineConstants& c, double* scratch);

// The stroke's peak magnitude from its onset until `limit` (exclusive).
float strokeLevel(const SampleWindow& audio, int64_t onset, int64_t limit);

// The sound of the attack's first milliseconds (above the low band's edge),
// against the moments just before the onset.
struct AttackSound {
    // The attack's mean frequency (Hz): from the energy of the signal's slope
    // against its own, each with the energy before the onset taken off; on a
    // loud tail, where the attack adds slope energy but the tail's own energy
    // falls faster than the attack adds, from the attack window alone. 0 when
    // the attack adds no slope energy.
    double brightnessHz = 0.0;
};

AttackSound attackSound(const SampleWindow& audio, double sampleRate, int64_t onset, const RefineConstants& c,
                        double* scratch);
