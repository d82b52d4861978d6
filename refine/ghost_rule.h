// Ghost notes under a ring: a candidate the rules found too weak, or took for
// the last stroke's ring, is a stroke where the ring that stroke was predicted
// to leave does not explain it (refine/ring_model.h).
#pragma once

#include <cstdint>

#include "refine/refine_constants.h"
#include "refine/ring_model.h"
#include "refine/stroke_rules.h"

#include <algorithm>
#include <cmath>

// The smallest rise whose candidate any rule can make a stroke: its samples
// are measured, its note can be claimed.
inline double leastCandidateRise(const RefineConstants& c) {
    return std::min({c.keepStrength, c.addStrength, c.runStrength, c.ghostLeastRise});
}

// `ring`: what the last stroke's predicted ring leaves unexplained at the
// candidate (unknown before the take has shown clear strokes).
inline StrokeVerdict ghostUnderRing(StrokeVerdict v, const CandidateAttack& k, const CandidateAttack* last,
                                    const RingExcess& ring, double rate, const RefineConstants& c) {
    if (!last || !ring.known || (v != StrokeVerdict::weak && v != StrokeVerdict::ring)) return v;
    const double since = static_cast<double>(k.onset - last->onset) * 1000.0 / rate;
    if (since < c.ghostFromMs || since > c.ghostToMs || k.rise.riseDb < c.ghostLeastRise) return v;
    if (ring.sumDb >= c.ghostExcessDb && ring.strayDb <= c.ghostStrayDb &&
        k.rise.addedCoreDb >= last->rise.addedCoreDb - c.ghostBelowLastDb)
        return StrokeVerdict::stroke;
    return v;
}
