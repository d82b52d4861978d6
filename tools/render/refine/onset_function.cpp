#include "tools/render/refine/onset_function.h"

#include <algorithm>
#include <cmath>

namespace {

size_t framesOf(double ms, const BandEnvelopes& env, double rate) {
    return std::max<size_t>(1, static_cast<size_t>(std::lround(ms * rate / 1000.0 / env.hopSamples)));
}

bool snareBand(int b) { return b == kLowBand || b == kMidBand || b == kHighBand; }

float bandWeight(int b, const RefineConstants& c) { return snareBand(b) ? 1.0f : b == kKickBand ? static_cast<float>(c.kickOnsetWeight) : 0.0f; }

// A band's level before frame k: the loudest frame of the span that ends the
// lag before it, never below the band's noise floor plus the margin.
float levelBefore(const BandEnvelopes& env, int b, size_t k, size_t lag, size_t span, const RefineConstants& c) {
    float before = env.noiseDb[b] + static_cast<float>(c.noiseMarginDb);
    if (k < lag) return before;
    const size_t to = k - lag, from = to > span ? to - span : 0;
    for (size_t j = from; j <= to; ++j) before = std::max(before, env.levelDb[b][j]);
    return before;
}

}  // namespace

OnsetFunction computeOnsetFunction(const BandEnvelopes& env, double rate, const RefineConstants& c) {
    OnsetFunction f;
    const size_t n = env.frames();
    const size_t lag = framesOf(c.riseLagMs, env, rate), span = framesOf(c.riseSpanMs, env, rate);
    f.strength.assign(n, 0.0f);
    for (int b = 0; b < kNumBands; ++b) {
        const float wgt = bandWeight(b, c);
        if (wgt == 0.0f) continue;
        const float floorDb = env.noiseDb[b] + static_cast<float>(c.noiseMarginDb);
        for (size_t k = 0; k < n; ++k) {
            const float now = std::max(env.levelDb[b][k], floorDb);
            f.strength[k] += wgt * std::max(0.0f, now - levelBefore(env, b, k, lag, span, c));
        }
    }
    return f;
}

std::vector<size_t> pickCandidates(const OnsetFunction& f, const BandEnvelopes& env, double rate,
                                   double minStrength, const RefineConstants& c) {
    std::vector<size_t> out;
    const size_t n = f.strength.size();
    const size_t radius = framesOf(c.pickRadiusMs, env, rate);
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

AttackRise measureAttack(const BandEnvelopes& env, size_t k, double rate, const RefineConstants& c) {
    AttackRise a;
    const size_t n = env.frames();
    const size_t lag = framesOf(c.riseLagMs, env, rate), span = framesOf(c.riseSpanMs, env, rate);
    const size_t attack = framesOf(c.attackMs, env, rate), sound = framesOf(c.attackSoundMs, env, rate);
    double added = 0.0;
    for (int b = 0; b < kNumBands; ++b) {
        const float before = levelBefore(env, b, k, lag, span, c);
        float peak = -200.0f, early = -200.0f;
        for (size_t j = k; j < std::min(n, k + attack + 1); ++j) {
            peak = std::max(peak, env.levelDb[b][j]);
            if (j <= k + sound) early = peak;
        }
        a.bandRiseDb[b] = std::max(0.0f, peak - before);
        a.riseDb += bandWeight(b, c) * a.bandRiseDb[b];
        if (early > before) a.bandAdded[b] = std::pow(10.0, early / 10.0) - std::pow(10.0, before / 10.0);
        if (peak > before) a.bandPeakAdded[b] = std::pow(10.0, peak / 10.0) - std::pow(10.0, before / 10.0);
        if (b == kLowBand || b == kMidBand) added += a.bandPeakAdded[b];
    }
    if (added > 0.0) a.addedCoreDb = static_cast<float>(10.0 * std::log10(added));
    return a;
}
