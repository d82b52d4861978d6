/*
 * Checks how a stroke level becomes a MIDI velocity: the level is capped at 1, raised to an
 * exponent taken from the curve setting, and scaled between minimum and maximum with the fraction
 * cut off. For level 0.5 and setting 0.5 over 1..127, 0.680 x 126 + 1 = 86.7 gives 86.
 */
#include <gtest/gtest.h>

#include <limits>

#include "params/velocity_curve.h"

namespace {

struct CurvePoint {
    float x;
    float curve;
    int32_t velocity;
};

TEST(VelocityCurve, WorkedTableAtFullRange) {
    const CurvePoint table[] = {
        {0.01f, 0.0f, 1},  {0.01f, 0.5f, 10}, {0.01f, 1.0f, 32},  {0.1f, 0.0f, 1},    {0.1f, 0.5f, 36},
        {0.1f, 1.0f, 63},  {0.25f, 0.0f, 2},  {0.25f, 0.5f, 59},  {0.25f, 1.0f, 83},  {0.5f, 0.0f, 13},
        {0.5f, 0.5f, 86},  {0.5f, 1.0f, 103}, {0.75f, 0.0f, 49},  {0.75f, 0.5f, 108}, {0.75f, 1.0f, 116},
        {1.0f, 0.0f, 127}, {1.0f, 0.5f, 127}, {1.0f, 1.0f, 127},  {3.0f, 0.5f, 127},
    };
    for (const auto& p : table)
        EXPECT_EQ(mapVelocity(p.x, 1, 127, p.curve), p.velocity) << "x " << p.x << " curve " << p.curve;
}

// The exponent is 1 / (0.3 + 3 x setting), so 0.23333 gives a straight line, lower settings favour
// hard strokes and higher ones lift soft strokes.
TEST(VelocityCurve, ExponentAcrossTheSetting) {
    EXPECT_NEAR(curveExponent(0.0f), 3.3333f, 1e-4);
    EXPECT_NEAR(curveExponent(0.5f), 0.5556f, 1e-4);
    EXPECT_NEAR(curveExponent(1.0f), 0.30303f, 1e-5);
    EXPECT_NEAR(curveExponent(0.23333f), 1.0f, 1e-4);
}

TEST(VelocityCurve, BoundsAndNarrowRanges) {
    EXPECT_EQ(mapVelocity(0.5f, 40, 100, 0.5f), 80);
    EXPECT_EQ(mapVelocity(0.0f, 40, 100, 0.5f), 40);
    EXPECT_EQ(mapVelocity(1.0f, 40, 100, 0.5f), 100);
    for (float x : {0.0f, 0.2f, 0.7f, 1.0f, 4.0f}) EXPECT_EQ(mapVelocity(x, 64, 64, 0.3f), 64);
    // A side-stick stroke of peak 0.02 at input gain 2 and side-stick gain 12.
    EXPECT_EQ(mapVelocity(0.02f / 2.0f * 12.0f, 1, 127, 0.5f), 39);
}

TEST(VelocityCurve, WildInputsStayInRange) {
    const float wild[] = {-1.0f, 1e30f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (float x : wild) {
        // NaN fails ordered comparisons, and converting it to an integer is undefined, so it has
        // to be caught before the cast.
        const int32_t v = mapVelocity(x, 10, 90, 0.5f);
        EXPECT_GE(v, 10);
        EXPECT_LE(v, 90);
    }
    // A curve setting outside 0..1 (a host may send one) still gives a velocity in range.
    for (float c : {-0.1f, -5.0f, 7.0f}) {
        // Setting -0.1 brings the exponent's divisor to about 0, and -5 makes the exponent
        // negative, which lifts 0.5 above 1.
        const int32_t v = mapVelocity(0.5f, 10, 90, c);
        EXPECT_GE(v, 10);
        EXPECT_LE(v, 90);
    }
}

}  // namespace
