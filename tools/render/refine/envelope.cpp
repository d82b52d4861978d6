#include "tools/render/refine/envelope.h"

#include "tools/render/refine/biquad.h"

#include <algorithm>
#include <cmath>

BandEnvelopes computeEnvelopes(const float* audio, size_t count, double rate, const RefineConstants& c) {
    BandEnvelopes env;
    env.hopSamples = std::max(1, static_cast<int>(std::lround(c.hopMs * rate / 1000.0)));
    // The bands' filters, run side by side in one pass over the take with the
    // state in locals: the per-sample cost of the whole refinement is here.
    Biquad kick = Biquad::lowPass(c.kickBandHz, rate);
    Biquad lowHp = Biquad::highPass(c.lowBandHz, rate), lowLp = Biquad::lowPass(c.midBandHz, rate);
    Biquad midHp = Biquad::highPass(c.midBandHz, rate), midLp = Biquad::lowPass(c.highBandHz, rate);
    Biquad highHp = Biquad::highPass(c.highBandHz, rate), highLp = Biquad::lowPass(c.hatBandHz, rate);
    Biquad hat = Biquad::highPass(c.hatBandHz, rate);
    const size_t hops = count / static_cast<size_t>(env.hopSamples);
    const int window = std::max(1, static_cast<int>(std::lround(c.windowMs / c.hopMs)));
    for (int b = 0; b < kNumBands; ++b) env.levelDb[b].assign(hops, 0.0f);

    // Each band's level is the mean energy of the last `window` hops: a
    // running sum, with the hops still inside the window kept in a ring (not
    // the energy of every hop of the take, which a long take cannot afford).
    std::array<std::vector<double>, kNumBands> ring;
    for (auto& r : ring) r.assign(static_cast<size_t>(window), 0.0);
    std::array<double, kNumBands> sum{};
    const float* in = audio;
    for (size_t k = 0; k < hops; ++k) {
        double e0 = 0.0, e1 = 0.0, e2 = 0.0, e3 = 0.0, e4 = 0.0;
        for (int n = 0; n < env.hopSamples; ++n) {
            const double x = cleanSample(*in++);
            const double y0 = kick.process(x);
            const double y1 = lowLp.process(lowHp.process(x));
            const double y2 = midLp.process(midHp.process(x));
            const double y3 = highLp.process(highHp.process(x));
            const double y4 = hat.process(x);
            e0 += y0 * y0;
            e1 += y1 * y1;
            e2 += y2 * y2;
            e3 += y3 * y3;
            e4 += y4 * y4;
        }
        const double energy[kNumBands] = {e0, e1, e2, e3, e4};
        const size_t slot = k % static_cast<size_t>(window);
        for (int b = 0; b < kNumBands; ++b) {
            sum[b] += energy[b];
            if (k >= static_cast<size_t>(window)) sum[b] -= ring[b][slot];  // the hop k - window
            ring[b][slot] = energy[b];
            const double mean = std::max(sum[b], 0.0) / (static_cast<double>(window) * env.hopSamples);
            env.levelDb[b][k] = static_cast<float>(10.0 * std::log10(mean + 1e-20));
        }
    }
    for (int b = 0; b < kNumBands; ++b) {
        if (hops == 0) continue;
        std::vector<float> sorted(env.levelDb[b]);
        const size_t q = static_cast<size_t>(c.noisePercentile * (hops - 1));
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(q), sorted.end());
        env.noiseDb[b] = sorted[q];
    }
    return env;
}
