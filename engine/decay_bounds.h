// The decay model of a stroke, e^(t * decay) * level, takes powf(2.71828f, y) for
// y = t * decay. Most uses only ask whether a level lies clearly above or below
// the model, and a bracket of the power answers that without the call: a table
// of the power at every sixteenth of y holds it between two neighbours, widened
// by 1e-4 (hundreds of times the library's rounding error). When the bracket
// cannot decide, the caller takes powf itself.
#pragma once

namespace decay_bounds {

constexpr int kStepsPerUnit = 16;
constexpr int kSteps = 64 * kStepsPerUnit;  // y down to -64 (e^-64 is about 1.6e-28)

struct Bracket {
    float lo, hi;  // lo <= powf(2.71828f, y) <= hi
};

struct Table {
    Table();
    float below[kSteps];  // powf(2.71828f, -(k + 1) / 16) * (1 - 1e-4)
    float above[kSteps];  // powf(2.71828f, -k / 16) * (1 + 1e-4)
    // The decay learning's plausible-rate limits on a bracket's ends, in double
    // as it compares them: double(above[k]) * 1.001 and double(below[k]) * 0.999.
    double aboveWidened[kSteps];
    double belowNarrowed[kSteps];
};
extern const Table kTable;  // filled when the library loads

// The table's step k that holds y; false for y above 0, below -64 or NaN.
inline bool step(float y, int& k) {
    if (!(y <= 0.0f && y >= -64.0f)) return false;
    const float steps = -y * static_cast<float>(kStepsPerUnit);  // exact: a power of two
    k = static_cast<int>(steps);                                 // -y lies in [k, k + 1) sixteenths
    if (k >= kSteps) k = kSteps - 1;                             // y = -64 exactly
    return true;
}

// False for y above 0, below -64 or NaN: there the caller computes powf.
inline bool bracket(float y, Bracket& out) {
    int k;
    if (!step(y, k)) return false;
    out.lo = kTable.below[k];
    out.hi = kTable.above[k];
    return true;
}

}  // namespace decay_bounds
