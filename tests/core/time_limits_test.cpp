// The sample counts that stand for durations against the comparisons they
// replace, for the usual rates, odd ones and rates that are no number at all,
// at every count around each limit and at random counts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/time_limits.h"

namespace {

// Rates are in samples per millisecond, so count / rate is a time in milliseconds. A failing
// ASSERT returns from this helper only, and the caller goes on with its next count.
void expectSameAsTheComparisons(TimeLimits& limits, double rate, int32_t count) {
    const TimeLimits& l = limits.at(rate);
    const double n = static_cast<double>(count);
    const float t = static_cast<float>(n / rate);
    ASSERT_EQ(l.quietLongerThan500Ms(count), n / rate > 500.0) << rate << " " << count;
    ASSERT_EQ(l.afterStrokeWindow(count), t > 0.01f && t < 300.0f) << rate << " " << count;
    ASSERT_EQ(l.within10Ms(count), t < 10.0f) << rate << " " << count;
    ASSERT_EQ(l.vuHold, rate * 100.0);
    ASSERT_EQ(l.clipHold, rate * 10000.0);
    ASSERT_EQ(l.saveWindow, rate * 900.0);
    // The rate is cut to whole samples per millisecond first: 44.1 gives 44 * 80 = 3520, not 3528.
    ASSERT_EQ(l.crosstalk, static_cast<int64_t>(truncSaturated(rate)) * 80);
    // The counts the quiet run plans with.
    ASSERT_EQ(count >= l.vuHoldEnd, n > rate * 100.0) << rate << " " << count;
    // An end is the first count past the hold: at 48.0 the limit is 480000 and the end 480001,
    // because the comparison is strict.
    ASSERT_EQ(count >= l.clipHoldEnd, n > rate * 10000.0) << rate << " " << count;
    // Unlike for t above, the count passes through float before the division: 16777217 becomes
    // 16777216. The limit has to reproduce that rounding.
    const float holdOff = static_cast<float>(static_cast<double>(static_cast<float>(count)) / rate);
    ASSERT_EQ(count >= l.holdOffEnd, !(holdOff < 25.0f)) << rate << " " << count;
    ASSERT_EQ(count >= l.afterStrokeWindowEnd(), !(t < 300.0f)) << rate << " " << count;
}

TEST(TimeLimits, CountsGiveTheSameAnswersAsTheDivisions) {
    const double rates[] = {44.1, 48.0, 88.2, 96.0, 192.0, 8.0, 22.05, 1.0, 0.001, 11.025, 10000.0, 44.1 * (1 + 1e-15)};
    std::mt19937 rng(5);
    TimeLimits limits;
    for (double rate : rates) {
        std::vector<int32_t> counts = {0, 1, -1, INT32_MAX, INT32_MIN, 100000000};
        for (double ms : {0.01, 10.0, 25.0, 100.0, 300.0, 500.0, 10000.0}) {
            const auto at = static_cast<int64_t>(ms * rate);
            // The sum is 64 bits wide, so counts outside int32_t can be skipped instead of
            // wrapping.
            for (int64_t d = -3; d <= 3; ++d)
                if (at + d >= INT32_MIN && at + d <= INT32_MAX) counts.push_back(static_cast<int32_t>(at + d));
        }
        // Reaches past the 500 ms limit: at 48.0 the range ends at 29800.
        std::uniform_int_distribution<int32_t> any(-1000, static_cast<int32_t>(600.0 * rate) + 1000);
        for (int i = 0; i < 2000; ++i) counts.push_back(any(rng));
        for (int32_t c : counts) expectSameAsTheComparisons(limits, rate, c);
    }
}

// The times can be infinite or NaN here: 0 / 0.0 makes all three answers false, while -1 / 0.0 is
// minus infinity and so counts as within 10 ms.
TEST(TimeLimits, ARateThatIsNoNumberKeepsTheComparisons) {
    TimeLimits limits;
    const double odd[] = {0.0, -44.1, std::numeric_limits<double>::infinity(), std::nan("")};
    for (double rate : odd)
        for (int32_t c : {0, 1, -1, 441, 22051, INT32_MAX}) {
            const TimeLimits& l = limits.at(rate);
            const double n = static_cast<double>(c);
            const float t = static_cast<float>(n / rate);
            EXPECT_EQ(l.quietLongerThan500Ms(c), n / rate > 500.0) << rate << " " << c;
            EXPECT_EQ(l.afterStrokeWindow(c), t > 0.01f && t < 300.0f) << rate << " " << c;
            EXPECT_EQ(l.within10Ms(c), t < 10.0f) << rate << " " << c;
        }
}

}  // namespace
