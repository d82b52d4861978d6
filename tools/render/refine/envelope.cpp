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
      rate_(rate),
      c_(c) {
    env_.hopSamples = std::max(1, static_cast<int>(std::lround(c.hopMs * rate / 1000.0)));
    for (auto& r : ring_) r.assign(window_, 0.0);
}

void EnvelopeStream::feed(const float* in, size_t count) {
    // Samples short of a whole hop wait in `pending_` (the filters take them
    // when their hop is complete, in the same order).
    const size_t hop = static_cast<size_t>(env_.hopSamples);
    if (!pending_.empty()) {
        const size_t n = std::min(count, hop - pending_.size());
        pending_.insert(pending_.end(), in, in + n);
        in += n;
        count -= n;
        if (pending_.size() < hop) return;
        runHops(pending_.data(), 1);
        pending_.clear();
    }
    const size_t hops = count / hop;
    runHops(in, hops);
    pending_.assign(in + hops * hop, in + count);
}

void EnvelopeStream::runHops(const float* in, size_t hops) {
    // The bands' filters, run side by side in one pass with the state in
    // locals: the per-sample cost of the whole refinement is here.
    const RefineConstants& c = c_;
    const double rate = rate_;
    Biquad kick = Biquad::lowPass(c.kickBandHz, rate);
    Biquad lowHp = Biquad::highPass(c.lowBandHz, rate), lowLp = Biquad::lowPass(c.midBandHz, rate);
    Biquad midHp = Biquad::highPass(c.midBandHz, rate), midLp = Biquad::lowPass(c.highBandHz, rate);
    Biquad highHp = Biquad::highPass(c.highBandHz, rate), highLp = Biquad::lowPass(c.hatBandHz, rate);
    Biquad hat = Biquad::highPass(c.hatBandHz, rate);
    kick.setState(filters_[0]), lowHp.setState(filters_[1]), lowLp.setState(filters_[2]), midHp.setState(filters_[3]);
    midLp.setState(filters_[4]), highHp.setState(filters_[5]), highLp.setState(filters_[6]), hat.setState(filters_[7]);
    double x1 = lastInputs_[0], x2 = lastInputs_[1];
    const int hopSamples = env_.hopSamples;
    const size_t window = window_, k0 = env_.frames();
    for (auto& l : env_.levelDb) l.resize(k0 + hops);
    std::array<float*, kNumBands> out;
    for (int b = 0; b < kNumBands; ++b) out[b] = env_.levelDb[b].data();
    std::array<double, kNumBands> sum = sum_;
    std::array<double*, kNumBands> ring;
    for (int b = 0; b < kNumBands; ++b) ring[b] = ring_[b].data();
    // Each band's level is the mean energy of the last `window` hops: a
    // running sum, with the hops still inside the window kept in a ring (not
    // the energy of every hop of the take, which a long take cannot afford).
    for (size_t k = k0; k < k0 + hops; ++k) {
        double e0 = 0.0, e1 = 0.0, e2 = 0.0, e3 = 0.0, e4 = 0.0;
        for (int n = 0; n < hopSamples; ++n) {
            const double x = cleanSample(*in++);
            // The filters of the take itself share its last two samples.
            const double y0 = kick.processAfter(x, x1, x2);
            const double y1 = lowLp.process(lowHp.processAfter(x, x1, x2));
            const double y2 = midLp.process(midHp.processAfter(x, x1, x2));
            const double y3 = highLp.process(highHp.processAfter(x, x1, x2));
            const double y4 = hat.processAfter(x, x1, x2);
            x2 = x1;
            x1 = x;
            e0 += y0 * y0;
            e1 += y1 * y1;
            e2 += y2 * y2;
            e3 += y3 * y3;
            e4 += y4 * y4;
        }
        const double energy[kNumBands] = {e0, e1, e2, e3, e4};
        const size_t slot = k % window;
        for (int b = 0; b < kNumBands; ++b) {
            sum[b] += energy[b];
            if (k >= window) sum[b] -= ring[b][slot];  // the hop k - window
            ring[b][slot] = energy[b];
            const double mean = std::max(sum[b], 0.0) / (static_cast<double>(window) * hopSamples);
            out[b][k] = static_cast<float>(10.0 * std::log10(mean + 1e-20));
        }
    }
    filters_ = {kick.state(), lowHp.state(), lowLp.state(), midHp.state(),
                midLp.state(), highHp.state(), highLp.state(), hat.state()};
    sum_ = sum;
    lastInputs_ = {x1, x2};
}

BandEnvelopes EnvelopeStream::finish() {
    const size_t hops = env_.frames();
    // (The levels' spare capacity is left as it is: pages never written take
    // no memory, and shrinking would copy each band once more.)
    for (int b = 0; b < kNumBands; ++b) {
        if (hops == 0) continue;
        std::vector<float> sorted(env_.levelDb[b]);
        const size_t q = static_cast<size_t>(noisePercentile_ * (hops - 1));
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<int64_t>(q), sorted.end());
        env_.noiseDb[b] = sorted[q];
    }
    return std::move(env_);
}
