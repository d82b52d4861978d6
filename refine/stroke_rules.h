// Whether an onset candidate is a stroke: the rules that weigh its rise and
// size against the take's loud strokes and against the stroke before it.
// Each decision needs only the candidate, the loud strokes' level and the
// last stroke, so the whole take (offline) and a stream decide alike.
#pragma once

#include <cstdint>

#include "refine/bands.h"
#include "refine/refine_constants.h"

enum class StrokeVerdict { stroke, weak, small, kick, hiHat, ring, sameAttack };

// What the rules read of one candidate.
struct CandidateAttack {
    int64_t onset = 0;
    AttackRise rise;
    double brightness = 0.0;  // the attack's mean frequency (Hz)
    bool seen = false;        // the plug-in sent a note for it
};

// Bleed of the kick or the hi-hat, too weak, too small, or a stroke.
StrokeVerdict judgeCandidate(const CandidateAttack& k, float loudDb, const RefineConstants& c);

// The verdict after the stroke before it: a weak rise in a fast run is a
// stroke, a stroke in the ring of a much louder one is ring, a second swell
// of the same attack is that attack's. `last` is null before the first stroke.
StrokeVerdict againstLastStroke(StrokeVerdict v, const CandidateAttack& k, const CandidateAttack* last, double sampleRate,
                                const RefineConstants& c);
