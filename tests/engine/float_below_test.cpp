// The float below a level, held against std::nextafter towards zero where the
// bit step replaces it and on both sides of where it does not.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/float_below.h"

namespace {

TEST(FloatBelow, IsNextafterTowardsZero) {
    std::vector<float> levels = {INFINITY, FLT_MAX, 1.0f, 0.999f, 1.0f + FLT_EPSILON, FLT_MIN,
                                 std::nextafter(FLT_MIN, 0.0f), 1e-45f, 2e-45f, 0.0f, -0.0f, -1e-45f, -1.0f,
                                 -INFINITY};
    std::mt19937 rng(5);
    for (int k = 0; k < 2000; ++k) levels.push_back(std::bit_cast<float>(static_cast<uint32_t>(rng()) & 0x7fffffffu));
    for (float level : levels) {
        if (std::isnan(level)) continue;
        const float expected = std::nextafter(level, 0.0f);
        EXPECT_EQ(std::bit_cast<uint32_t>(float_below::next(level)), std::bit_cast<uint32_t>(expected)) << level;
    }
    EXPECT_TRUE(std::isnan(float_below::next(NAN)));
}

}  // namespace
