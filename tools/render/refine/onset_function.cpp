#include "tools/render/refine/onset_function.h"

#include <algorithm>
#include <cmath>

OnsetFunction computeOnsetFunction(const BandEnvelopes& env, double rate, const RefineConstants& c) {
    OnsetFunction f;
    const size_t n = env.frames();
    f.strength.resize(n);
    for (size_t k = 0; k < n; ++k) f.strength[k] = onsetStrength(env, k, rate, c);
    return f;
}

std::vector<size_t> pickCandidates(const OnsetFunction& f, const BandEnvelopes& env, double rate,
                                   double minStrength, const RefineConstants& c) {
    std::vector<size_t> out;
    const size_t n = f.strength.size();
    const size_t radius = envelope_reading::framesOf(c.pickRadiusMs, env.hopSamples, rate);
    for (size_t k = 0; k < n; ++k) {
        const float s = f.strength[k];
        if (s < minStrength) continue;
        bool best = true;
        const size_t lo = k > radius ? k - radius : 0, hi = std::min(n - 1, k + radius);
        for (size_t j = lo; j <= hi && best; ++j)
            if (f.strength[j] > s || (f.strength[j] == s && j < k)) best = false;
        if (best) out.push_back(k);
    }
    return out;
}
