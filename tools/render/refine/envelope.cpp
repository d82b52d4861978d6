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

    std::array<std::vector<double>, kNumBands> hopEnergy;
    for (auto& h : hopEnergy) h.assign(hops, 0.0);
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
        hopEnergy[kKickBand][k] = e0;
        hopEnergy[kLowBand][k] = e1;
        hopEnergy[kMidBand][k] = e2;
        hopEnergy[kHighBand][k] = e3;
        hopEnergy[kHatBand][k] = e4;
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
