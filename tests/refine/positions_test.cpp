// The refinement's sample positions are 64-bit: hours into a stream (past
// 2^31 samples, some 13.5 hours at 44.1 kHz, and on Windows' 32-bit long),
// a stroke in the stream's ring is measured exactly as the same stroke at
// the start of a take.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "refine/attack_features.h"

namespace {

constexpr double kRate = 44100.0;
constexpr size_t kRing = size_t{1} << 16;

// A snare-like stroke at `at`: a noise burst over a low tone, decaying.
std::vector<float> strokeAt(size_t at, float level) {
    std::vector<float> take(kRing / 2, 0.0f);
    uint32_t s = 7;
    for (size_t i = at; i < take.size(); ++i) {
        s = s * 1664525u + 1013904223u;
        const double t = static_cast<double>(i - at) / kRate;
        const double noise = static_cast<double>(s >> 8) / 8388608.0 - 1.0;
        take[i] = static_cast<float>(level * (0.6 * noise + 0.4 * std::sin(2 * 3.14159265 * 190.0 * t)) * std::exp(-t / 0.03));
    }
    return take;
}

}  // namespace

TEST(RefinePositions, StrokesHoursIntoAStreamMeasureAsAtTheStart) {
    const RefineConstants c;
    std::vector<double> scratch(attackScratchSamples(kRate, c));
    for (int64_t base : {int64_t{0}, int64_t{1} << 31, (int64_t{3} << 30) + 7 * static_cast<int64_t>(kRing),
                         int64_t{1} << 40}) {
        SCOPED_TRACE(base);
        for (size_t at : {size_t{3000}, size_t{20011}}) {
            SCOPED_TRACE(at);
            const std::vector<float> take = strokeAt(at, 0.5f);
            // The same samples as a ring of the stream: sample base + j at j.
            std::vector<float> ring(kRing, 0.0f);
            for (size_t j = 0; j < take.size(); ++j) ring[j] = take[j];
            const SampleWindow start = SampleWindow::whole(take.data(), take.size());
            const SampleWindow late{ring.data(), 0, base + static_cast<int64_t>(take.size()), kRing - 1};
            const int64_t frameEnd = static_cast<int64_t>(at) + 200;

            const int64_t onset = strokeOnset(start, kRate, frameEnd, c, scratch.data());
            EXPECT_NEAR(static_cast<double>(onset), static_cast<double>(at), 0.002 * kRate);
            EXPECT_EQ(strokeOnset(late, kRate, base + frameEnd, c, scratch.data()), base + onset);
            EXPECT_EQ(strokeLevel(late, base + onset, base + onset + 400), strokeLevel(start, onset, onset + 400));
            EXPECT_EQ(attackSound(late, kRate, base + onset, c, scratch.data()).brightnessHz,
                      attackSound(start, kRate, onset, c, scratch.data()).brightnessHz);
        }
    }
}
