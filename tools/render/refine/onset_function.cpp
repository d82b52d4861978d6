/*
 * Slides over the frames once, keeping just enough strengths in a ring to compare each frame with
 * its neighbours.
 */
#include "tools/render/refine/onset_function.h"

#include <algorithm>
#include <cmath>

std::vector<OnsetPick> pickOnsets(const BandEnvelopes& env, double rate, double minStrength, const RefineConstants& c) {
    std::vector<OnsetPick> out;
    const size_t n = env.frames();
    const size_t radius = envelope_reading::framesOf(c.pickRadiusMs, env.hopSamples, rate);
    // The strengths of the last 2 * radius + 1 frames worked out, frame j at j % size.
    std::vector<float> ring(2 * radius + 1);
    size_t done = 0;
    auto strength = [&](size_t j) {
        for (; done <= j; ++done) ring[done % ring.size()] = onsetStrength(env, done, rate, c);
        return ring[j % ring.size()];
    };
    for (size_t k = 0; k < n; ++k) {
        // The range never exceeds the ring: radius 3 gives 7 slots, and frame 10 compares frames 7
        // to 13.
        const size_t lo = k > radius ? k - radius : 0, hi = std::min(n - 1, k + radius);
        strength(hi);
        const float s = strength(k);
        if (s < minStrength) continue;
        bool best = true;
        // An equal strength earlier in range rules the frame out, so a plateau within one radius
        // gives one pick.
        for (size_t j = lo; j <= hi && best; ++j)
            if (strength(j) > s || (strength(j) == s && j < k)) best = false;
        if (best) out.push_back({k, s});
    }
    return out;
}
