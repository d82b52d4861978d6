// Durations the engine tests every sample, turned into sample counts once per
// time base instead of once per sample. Each count is found with the very
// comparison it replaces (a division or product in double), so a test against it
// gives the same answer for every count; a time base that is no positive finite
// number keeps the comparisons themselves.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "params/numeric.h"
#include "decision/decision_constants.h"

class TimeLimits {
public:
    // Filled for a NaN time base, so that they hold for whatever rate comes first.
    TimeLimits() { refresh(std::bit_cast<double>(~uint64_t{0})); }

    // The limits for this time base, worked out again when it changed.
    const TimeLimits& at(double samplesPerMs) {
        if (std::bit_cast<uint64_t>(samplesPerMs) != rateBits) refresh(samplesPerMs);
        return *this;
    }

    // double(count) / samplesPerMs > ms, for one of the quiet spans below.
    bool quietLongerThan500Ms(int32_t count) const { return usable ? count >= quiet500 : slow(count) / rate > 500.0; }

    // The window of the decay learning: with t = float(count / samplesPerMs) in ms,
    // 0.01 < t < 300, and t < 10 for the scan-length step.
    bool afterStrokeWindow(int32_t count) const {
        if (usable) return count >= windowStart && count < windowEnd;
        const float t = static_cast<float>(slow(count) / rate);
        return t > 0.01f && t < 300.0f;
    }
    bool within10Ms(int32_t count) const {
        if (usable) return count < tenMs;
        return static_cast<float>(slow(count) / rate) < 10.0f;
    }

    double vuHold = 0.0;       // samplesPerMs * 100
    double clipHold = 0.0;     // samplesPerMs * 10000
    double saveWindow = 0.0;   // samplesPerMs * 900
    int64_t crosstalk = 0;     // trunc(samplesPerMs) * 80

    // For a usable time base only (positive and finite), the first counts at
    // which the hold comparisons hold: double(count) > vuHold, double(count) >
    // clipHold, and the onset test's hold-off, float(double(float(count)) /
    // samplesPerMs) < 25 ms, no longer holds. The quiet run of the sample loop
    // plans with them.
    bool usableRate() const { return usable; }
    // The first count past the window of afterStrokeWindow (usable time base only).
    int64_t afterStrokeWindowEnd() const { return windowEnd; }
    int64_t vuHoldEnd = 0, clipHoldEnd = 0, holdOffEnd = 0;

private:
    static constexpr float kHoldOffMs = decision_constants::kHoldOffMs;
    static double slow(int32_t count) { return static_cast<double>(count); }

    // The smallest count in the 32-bit range for which `holds` is true, for a
    // predicate that is false below some count and true from it on (a correctly
    // rounded division by a positive number never decreases); INT32_MAX + 1 if none.
    template <class Holds>
    static int64_t firstCount(Holds holds) {
        int64_t lo = INT32_MIN, hi = int64_t{INT32_MAX} + 1;  // holds(hi) taken as true
        if (holds(static_cast<int32_t>(lo))) return lo;
        while (hi - lo > 1) {
            const int64_t mid = lo + (hi - lo) / 2;
            if (holds(static_cast<int32_t>(mid)))
                hi = mid;
            else
                lo = mid;
        }
        return hi;
    }

    void refresh(double samplesPerMs) {
        rate = samplesPerMs;
        rateBits = std::bit_cast<uint64_t>(samplesPerMs);
        vuHold = samplesPerMs * 100.0;
        clipHold = samplesPerMs * 10000.0;
        saveWindow = samplesPerMs * 900.0;
        crosstalk = static_cast<int64_t>(truncSaturated(samplesPerMs)) * 80;
        usable = samplesPerMs > 0.0 && std::isfinite(samplesPerMs);
        if (!usable) return;
        const double r = samplesPerMs;
        quiet500 = firstCount([r](int32_t n) { return slow(n) / r > 500.0; });
        windowStart = firstCount([r](int32_t n) { return static_cast<float>(slow(n) / r) > 0.01f; });
        windowEnd = firstCount([r](int32_t n) { return !(static_cast<float>(slow(n) / r) < 300.0f); });
        tenMs = firstCount([r](int32_t n) { return !(static_cast<float>(slow(n) / r) < 10.0f); });
        const double vu = vuHold, clip = clipHold;
        vuHoldEnd = firstCount([vu](int32_t n) { return slow(n) > vu; });
        clipHoldEnd = firstCount([clip](int32_t n) { return slow(n) > clip; });
        holdOffEnd = firstCount([r](int32_t n) {
            const float t = static_cast<float>(static_cast<double>(static_cast<float>(n)) / r);
            return !(t < kHoldOffMs);
        });
    }

    double rate = 0.0;
    uint64_t rateBits = 0;
    bool usable = false;
    int64_t quiet500 = 0, windowStart = 0, windowEnd = 0, tenMs = 0;
};
