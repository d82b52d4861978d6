#include "tools/render/refine/envelope.h"

#include "tools/render/refine/biquad.h"

#include <algorithm>
#include <cmath>

namespace {

struct BandFilter {
    Biquad highPass, lowPass;
    bool hasHigh = false, hasLow = false;
    double process(double x) {
        if (hasHigh) x = highPass.process(x);
        if (hasLow) x = lowPass.process(x);
        return x;
    }
};

BandFilter band(double lowHz, double highHz, double rate) {
    BandFilter f;
    if (lowHz > 0) {
        f.highPass = Biquad::highPass(lowHz, rate);
        f.hasHigh = true;
    }
    if (highHz > 0) {
        f.lowPass = Biquad::lowPass(highHz, rate);
        f.hasLow = true;
    }
    return f;
}

}  // namespace

BandEnvelopes computeEnvelopes(const float* audio, size_t count, double rate, const RefineConstants& c) {
    BandEnvelopes env;
    env.hopSamples = std::max(1, static_cast<int>(std::lround(c.hopMs * rate / 1000.0)));
    std::array<BandFilter, kNumBands> filters = {
        band(0, c.kickBandHz, rate),
        band(c.lowBandHz, c.midBandHz, rate),
        band(c.midBandHz, c.highBandHz, rate),
        band(c.highBandHz, c.hatBandHz, rate),
        band(c.hatBandHz, 0, rate),
    };
    const size_t hops = count / static_cast<size_t>(env.hopSamples);
    const int window = std::max(1, c.framesPerWindow);
    for (int b = 0; b < kNumBands; ++b) env.levelDb[b].assign(hops, 0.0f);

    std::array<std::vector<double>, kNumBands> hopEnergy;
    for (auto& h : hopEnergy) h.assign(hops, 0.0);
    size_t i = 0;
    for (size_t k = 0; k < hops; ++k) {
        for (int n = 0; n < env.hopSamples; ++n, ++i) {
            const double x = audio[i];
            for (int b = 0; b < kNumBands; ++b) {
                const double y = filters[b].process(x);
                hopEnergy[b][k] += y * y;
            }
        }
    }
    for (int b = 0; b < kNumBands; ++b) {
        double sum = 0.0;
        for (size_t k = 0; k < hops; ++k) {
            sum += hopEnergy[b][k];
            if (k >= static_cast<size_t>(window)) sum -= hopEnergy[b][k - window];
            const double mean = std::max(sum, 0.0) / (static_cast<double>(window) * env.hopSamples);
            env.levelDb[b][k] = static_cast<float>(10.0 * std::log10(mean + 1e-20));
        }
        if (hops == 0) continue;
        std::vector<float> sorted(env.levelDb[b]);
        const size_t q = static_cast<size_t>(c.noisePercentile * (hops - 1));
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(q), sorted.end());
        env.noiseDb[b] = sorted[q];
    }
    return env;
}
