// What the refinement measures about one stroke in the audio: where it
// starts, how loud it is and how bright its attack sounds.
#pragma once

#include "tools/render/refine/envelope.h"
#include "tools/render/refine/refine_constants.h"
#include "tools/render/refine/sample_windows.h"

#include <cstddef>

// The stroke's onset sample: searching back from the end of the frame where
// its rise peaked, the first sample whose magnitude (above the kick band)
// reaches a share of the attack's peak over the level just before.
long strokeOnset(const SampleSpan& audio, size_t count, double sampleRate, long frameEnd, const RefineConstants& c);

// The stroke's peak magnitude from its onset until `limit` (exclusive).
float strokeLevel(const SampleSpan& audio, size_t count, long onset, long limit);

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

AttackSound attackSound(const SampleSpan& audio, size_t count, double sampleRate, long onset, const RefineConstants& c);

// How a stroke's sound carries on after its attack, from the envelope: the
// level of the low, mid (1-3 kHz) and high (3-7 kHz) bands some tens of
// milliseconds on against their peak in the attack. A head hit drives the
// snare wires, whose broadband buzz sustains in the upper bands; a side-stick
// barely touches them, and what rings on of it is the shell, low.
struct StrokeSustain {
    bool known = false;  // false when the next stroke comes too soon to listen
    // Level after the attack over the attack's peak (dB; negative: it fell).
    float lowDb = 0.0f, midDb = 0.0f, highDb = 0.0f;
};

// `next` is the onset of the take's next stroke (its sound ends the window).
StrokeSustain strokeSustain(const BandEnvelopes& env, long onset, long next, double sampleRate, const RefineConstants& c);

// Where a stroke's body begins: its onset, unless the head's band after the
// attack is far louder than in it (a hi-hat just before the stroke took the
// onset); then the onset of the head band's swell.
long strokeBody(const BandEnvelopes& env, const SampleSpan& audio, size_t count, double sampleRate, long onset, long next,
                const RefineConstants& c);
