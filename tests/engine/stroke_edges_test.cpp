// The stroke run's edges held against the per-sample tests they replace, at
// the edges of their ranges and around the edges themselves.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/engine_constants.h"
#include "engine/stroke_edges.h"

namespace {

using namespace engine_constants;

TEST(StrokeEdges, TheResplitCountGivesTheLengthTest) {
    std::vector<int32_t> refs = {INT32_MIN, INT32_MIN + 1, -7, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 7,
                                 1000, 1001, 123456789, 858993458, 858993459, 858993460, INT32_MAX - 1, INT32_MAX};
    std::mt19937 rng(5);
    for (int k = 0; k < 2000; ++k) refs.push_back(static_cast<int32_t>(rng()));
    for (int32_t ref : refs) {
        const int64_t first = stroke_edges::firstResplitCount(ref);
        for (int64_t c = first - 3; c <= first + 3; ++c) {
            if (c < INT32_MIN || c > INT32_MAX) continue;  // a half-cycle count is a 32-bit int
            const bool longer = static_cast<double>(c) > static_cast<double>(ref) * kResplitLength;
            ASSERT_EQ(longer, c >= first) << "ref " << ref << ", count " << c;
        }
    }
}

// The flip of correctPolarity, busy or not, for a sample opposite to the stroke.
bool flips(float direction, float firstLobePeak, float level, bool busy) {
    const float kNeg = busy ? kFlipNegativeBusy : kFlipNegative;
    const float kPos = busy ? kFlipPositiveBusy : kFlipPositive;
    return (direction < 0.0f && level > firstLobePeak * kNeg) || (direction > 0.0f && level > firstLobePeak * kPos);
}

TEST(StrokeEdges, NoFlipAtOrBelowTheFlipFloorAndOneJustAboveIt) {
    std::vector<float> peaks = {0.0f, 1e-45f, 1e-38f, 1e-30f, 0.003f, 0.3f, 1.0f, 5.0f, 1e30f, FLT_MAX};
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int k = 0; k < 500; ++k) peaks.push_back(unit(rng) * (k % 2 == 0 ? 1.0f : 5.0f));
    for (float direction : {-1.0f, 1.0f, -0.001f, 3.0f}) {
        for (float peak : peaks) {
            const float floor = stroke_edges::flipFloor(direction, peak);
            const float below[] = {floor, std::nextafter(floor, 0.0f), floor * unit(rng), 0.0f};
            for (float level : below)
                for (bool busy : {false, true})
                    ASSERT_FALSE(flips(direction, peak, level, busy)) << direction << " " << peak << " " << level;
            if (floor == INFINITY) continue;  // the products overflowed: no level flips
            const float above = std::nextafter(floor, INFINITY);
            ASSERT_TRUE(flips(direction, peak, above, false) || flips(direction, peak, above, true))
                << direction << " " << peak;
        }
    }
}

}  // namespace
