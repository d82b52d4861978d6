/*
 * Fills the bracket table in one pass, each step's bounds coming from the power at its two ends.
 */
#include "engine/decay_bounds.h"
#include "engine/engine_constants.h"

#include <cmath>

namespace decay_bounds {
namespace {
// The power at -k / 16 (the division by 16 is exact).
double power(int k) { return ::powf(engine_constants::kDecayBase, -static_cast<float>(k) / static_cast<float>(kStepsPerUnit)); }
}  // namespace

Table::Table() {
    for (int k = 0; k < kSteps; ++k) {
        // The power falls as k grows, so the step's far end bounds it from below: k = 0 spans y
        // from 0 to -1/16.
        below[k] = static_cast<float>(power(k + 1) * (1.0 - 1e-4));
        above[k] = static_cast<float>(power(k) * (1.0 + 1e-4));
        aboveWidened[k] = static_cast<double>(above[k]) * 1.001;
        belowNarrowed[k] = static_cast<double>(below[k]) * 0.999;
    }
}

const Table kTable;

}  // namespace decay_bounds
