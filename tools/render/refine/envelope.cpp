#include "tools/render/refine/envelope.h"

#include <algorithm>
#include <cmath>

BandEnvelopes computeEnvelopes(const float* audio, size_t count, double rate, const RefineConstants& c) {
    EnvelopeStream stream(rate, c);
    stream.feed(audio, count);
    return stream.finish();
}

EnvelopeStream::EnvelopeStream(double rate, const RefineConstants& c)
    : noisePercentile_(c.noisePercentile),
      window_(static_cast<size_t>(std::max(1, static_cast<int>(std::lround(c.windowMs / c.hopMs))))),
      kick_(Biquad::lowPass(c.kickBandHz, rate)),
      lowHp_(Biquad::highPass(c.lowBandHz, rate)),
      lowLp_(Biquad::lowPass(c.midBandHz, rate)),
      midHp_(Biquad::highPass(c.midBandHz, rate)),
      midLp_(Biquad::lowPass(c.highBandHz, rate)),
      highHp_(Biquad::highPass(c.highBandHz, rate)),
      highLp_(Biquad::lowPass(c.hatBandHz, rate)),
      hat_(Biquad::highPass(c.hatBandHz, rate)) {
    env_.hopSamples = std::max(1, static_cast<int>(std::lround(c.hopMs * rate / 1000.0)));
    for (auto& r : ring_) r.assign(window_, 0.0);
}

void EnvelopeStream::feed(const float* in, size_t count) {
    // The bands' filters, run side by side in one pass with the state in
    // locals: the per-sample cost of the whole refinement is here.
    Biquad kick = kick_, lowHp = lowHp_, lowLp = lowLp_, midHp = midHp_, midLp = midLp_, highHp = highHp_,
           highLp = highLp_, hat = hat_;
    double e0 = part_[0], e1 = part_[1], e2 = part_[2], e3 = part_[3], e4 = part_[4];
    int n = partSamples_;
    const int hop = env_.hopSamples;
    const float* const end = in + count;
    while (in < end) {
        const int todo = static_cast<int>(std::min<ptrdiff_t>(hop - n, end - in));
        for (int i = 0; i < todo; ++i) {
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
        n += todo;
        if (n < hop) break;
        // A whole hop: each band's level is the mean energy of the last
        // `window` hops, a running sum with the hops inside the window kept
        // in a ring (never the energy of every hop of the take).
        const size_t k = env_.frames();
        const double energy[kNumBands] = {e0, e1, e2, e3, e4};
        const size_t slot = k % window_;
        for (int b = 0; b < kNumBands; ++b) {
            sum_[b] += energy[b];
            if (k >= window_) sum_[b] -= ring_[b][slot];  // the hop k - window
            ring_[b][slot] = energy[b];
            const double mean = std::max(sum_[b], 0.0) / (static_cast<double>(window_) * hop);
            env_.levelDb[b].push_back(static_cast<float>(10.0 * std::log10(mean + 1e-20)));
        }
        e0 = e1 = e2 = e3 = e4 = 0.0;
        n = 0;
    }
    kick_ = kick, lowHp_ = lowHp, lowLp_ = lowLp, midHp_ = midHp, midLp_ = midLp, highHp_ = highHp, highLp_ = highLp,
    hat_ = hat;
    part_[0] = e0, part_[1] = e1, part_[2] = e2, part_[3] = e3, part_[4] = e4;
    partSamples_ = n;
}

BandEnvelopes EnvelopeStream::finish() {
    const size_t hops = env_.frames();
    for (int b = 0; b < kNumBands; ++b) {
        env_.levelDb[b].shrink_to_fit();
        if (hops == 0) continue;
        std::vector<float> sorted(env_.levelDb[b]);
        const size_t q = static_cast<size_t>(noisePercentile_ * (hops - 1));
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(q), sorted.end());
        env_.noiseDb[b] = sorted[q];
    }
    return std::move(env_);
}
