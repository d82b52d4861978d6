// The streaming refinement's audio path allocates nothing: every operator new
// made while notes go in, audio streams and strokes come out is counted,
// over strokes, silence and a wild signal, across Reset.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

#include "refine/streaming_refiner.h"
#include "support/allocation_counter.h"

namespace {

// Strokes every 60 ms (a decaying noise burst over a low tone), with a stretch
// of broken samples in the middle.
std::vector<float> denseTake(double rate) {
    std::vector<float> take(static_cast<size_t>(rate * 3.0));
    uint32_t s = 1;
    const size_t every = static_cast<size_t>(0.060 * rate);
    for (size_t i = 0; i < take.size(); ++i) {
        s = s * 1664525u + 1013904223u;
        const double t = static_cast<double>(i % every) / rate;
        const double noise = static_cast<double>(s >> 8) / 8388608.0 - 1.0;
        take[i] = static_cast<float>((0.6 * noise + 0.4 * std::sin(2 * 3.14159 * 190.0 * t)) * std::exp(-t / 0.02));
    }
    for (size_t i = take.size() / 2; i < take.size() / 2 + 100; ++i)
        take[i] = i % 2 ? std::numeric_limits<float>::quiet_NaN() : 1e30f;
    return take;
}

TEST(StreamingRefinerAllocation, StreamingAllocatesNothing) {
    for (double rate : {44100.0, 96000.0}) {
        SCOPED_TRACE(rate);
        StreamingRefiner r;
        r.prepare(rate, 30.0);
        const std::vector<float> take = denseTake(rate);
        const long every = std::lround(0.060 * rate);
        long strokes = 0;
        allocations = 0;
        counting = true;
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t i = 0; i < take.size(); i += 256) {
                const size_t n = std::min<size_t>(256, take.size() - i);
                for (long at = static_cast<long>(i); at < static_cast<long>(i + n); ++at)
                    if (at % every == every / 10) r.addDetectorNote(at, at % 3 == 0);
                r.process(take.data() + i, n);
                StreamStroke out;
                while (r.popStroke(out)) ++strokes;
            }
            r.reset();
        }
        counting = false;
        EXPECT_EQ(allocations.load(), 0);
        EXPECT_GT(strokes, 40);  // it did decide strokes on the way
    }
}

}  // namespace
