// The k-th smallest of a row found by counting, against a sort of a copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "tools/render/refine/kth_smallest.h"

namespace {

// Checks kthSmallest bit for bit against std::nth_element. rows() builds the inputs, the test
// picks ranks for each, and bySorting works on its own copy, so the row keeps its order for the
// next rank. A rank counts from 0 and must stay below the row's length.
float bySorting(std::vector<float> v, size_t k) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

struct Row {
    const char* what;
    std::vector<float> values;
};

std::vector<Row> rows() {
    std::mt19937 random(7);
    std::vector<Row> out;
    std::vector<float> levels;  // dB levels as a take gives them: quiet, loud, digital silence
    std::normal_distribution<float> noise(-60.0f, 8.0f), loud(-10.0f, 6.0f);
    for (int i = 0; i < 20000; ++i) levels.push_back(i % 7 == 0 ? -200.0f : i % 3 == 0 ? loud(random) : noise(random));
    out.push_back({"levels of a take", levels});
    out.push_back({"one value", {-42.5f}});
    out.push_back({"all alike", std::vector<float>(999, -200.0f)});
    // Values that share their upper bits and differ only in the lowest ones.
    std::vector<float> close;
    // Floats just above -3 lie about 2.4e-7 apart, so the 37 offsets, at most 3.6e-6, round to
    // only about 16 distinct values, each repeated many times.
    for (int i = 0; i < 3000; ++i) close.push_back(std::nextafter(-3.0f, 0.0f) + static_cast<float>(i % 37) * 1e-7f);
    out.push_back({"neighbours", close});
    out.push_back({"signs and zero", {3.0f, -3.0f, 0.0f, 1e-30f, -1e-30f, 250.0f, -250.0f, 0.0f, 7.0f}});
    std::vector<float> extremes{std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                                std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::infinity(), 1.0f, -1.0f};
    out.push_back({"the far ends", extremes});
    return out;
}

TEST(KthSmallest, AsTheSortedCopyAtEveryRank) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        const size_t n = row.values.size();
        // A row needs at least one value, or n - 1 would wrap around. The last rank truncates: n =
        // 20000 gives 1999.
        std::vector<size_t> ranks{0, n - 1, n / 2, static_cast<size_t>(0.1 * static_cast<double>(n - 1))};
        if (n < 100)
            for (size_t k = 0; k < n; ++k) ranks.push_back(k);
        for (const size_t k : ranks) {
            SCOPED_TRACE(k);
            // Comparing bits tells -0.0f from 0.0f, which the sort treats as equal, so a row
            // holding both could fail here without a wrong rank.
            EXPECT_EQ(std::bit_cast<uint32_t>(kthSmallest(row.values, k)), std::bit_cast<uint32_t>(bySorting(row.values, k)));
        }
    }
}

}  // namespace
