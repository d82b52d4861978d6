// The stroke scan's per-sample tests whose inputs stay the same for a whole
// half-cycle, as one edge each for the stroke run (engine/stroke_run.cpp):
// the re-split's length as a sample count, and the level below which no
// polarity flip can happen. Each is held against the test it replaces in
// tests/engine/stroke_edges_test.cpp.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/engine_constants.h"

namespace stroke_edges {

// The first half-cycle count c with double(c) > double(ref) * 2.5, the
// re-split's length test: 2.5 * ref is ref * 5 / 2, exact in double for any
// 32-bit ref, and the shift rounds it down (negative too).
inline int64_t firstResplitCount(int32_t ref) {
    static_assert(engine_constants::kResplitLength == 2.5);
    return ((int64_t{ref} * 5) >> 1) + 1;
}

// A level at or below which the polarity flip of the second half-cycle fails
// for a stroke of this direction (busy or not), given the first lobe's peak.
inline float flipFloor(float direction, float firstLobePeak) {
    using namespace engine_constants;
    return direction < 0.0f ? std::min(firstLobePeak * kFlipNegative, firstLobePeak * kFlipNegativeBusy)
                            : std::min(firstLobePeak * kFlipPositive, firstLobePeak * kFlipPositiveBusy);
}

}  // namespace stroke_edges
