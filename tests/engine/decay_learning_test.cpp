// The decay learning's tests that change nothing (engine/decay_learning.h):
// the plausible-rate test with its limits read from the table, held against
// the form that widens each bracket end where it compares, at the tp where a
// bracket moves to its next step and at the ratios on either side of a limit.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/decay_bounds.h"
#include "engine/decay_learning.h"

namespace {

// The test as the step made it before the table held the widened ends.
bool plausibleDecayPerCall(float ratio, float tp) {
    decay_bounds::Bracket slowest, fastest;
    if (decay_bounds::bracket(-0.015f * tp, slowest) &&
        static_cast<double>(ratio) >= static_cast<double>(slowest.hi) * 1.001)
        return false;
    if (decay_bounds::bracket(-0.1f * tp, fastest) &&
        static_cast<double>(ratio) <= static_cast<double>(fastest.lo) * 0.999)
        return false;
    return true;
}

// The floats on either side of a double limit, and the limit's own float.
std::vector<float> around(double limit) {
    const float f = static_cast<float>(limit);
    return {f, std::nextafter(f, 0.0f), std::nextafter(f, 2.0f), std::nextafter(std::nextafter(f, 2.0f), 2.0f)};
}

TEST(DecayLearning, PlausibleDecayGivesThePerCallAnswerAtEveryEdge) {
    int implausible = 0, plausible = 0;
    auto check = [&](float ratio, float tp) {
        const bool want = plausibleDecayPerCall(ratio, tp);
        ASSERT_EQ(decay_learning::plausibleDecay(ratio, tp), want) << ratio << " at " << tp;
        (want ? plausible : implausible) += 1;
    };
    // Each step k of either bracket begins at -y = k / 16: the tp around it, and
    // ratios on either side of the limits there.
    for (double rate : {0.015, 0.1}) {
        for (int k = 0; k <= decay_bounds::kSteps; ++k) {
            const float edge = static_cast<float>(static_cast<double>(k) / 16.0 / rate);
            if (edge > 1000.0f) break;
            for (float tp : {edge, std::nextafter(edge, 0.0f), std::nextafter(edge, 2000.0f)}) {
                if (!(tp > 0.0f)) continue;
                int ks = 0, kf = 0;
                const bool hasSlowest = decay_bounds::step(-0.015f * tp, ks);
                const bool hasFastest = decay_bounds::step(-0.1f * tp, kf);
                for (int d = -1; d <= 1; ++d) {
                    if (hasSlowest && ks + d >= 0 && ks + d < decay_bounds::kSteps)
                        for (float r : around(static_cast<double>(decay_bounds::kTable.above[ks + d]) * 1.001))
                            check(r, tp);
                    if (hasFastest && kf + d >= 0 && kf + d < decay_bounds::kSteps)
                        for (float r : around(static_cast<double>(decay_bounds::kTable.below[kf + d]) * 0.999))
                            check(r, tp);
                }
            }
        }
    }
    // Random ratios and times, the ends of the range and what lies beyond it.
    std::mt19937 rng(61);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 200000; ++trial) check(unit(rng), 1000.0f * unit(rng) * unit(rng));
    for (float tp : {0.0f, -0.0f, 640.0f, std::nextafter(640.0f, 0.0f), std::nextafter(640.0f, 1e4f), 1000.0f, 4266.67f,
                     1e30f, INFINITY, -1.0f, NAN})
        for (float r : {0.0f, 1e-30f, 0.5f, 1.0f, NAN}) check(r, tp);
    EXPECT_GT(plausible, 10000);
    EXPECT_GT(implausible, 10000);
}

}  // namespace
