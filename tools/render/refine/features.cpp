#include "tools/render/refine/features.h"

#include "tools/render/refine/biquad.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The signal above the kick band over [from, to), with 20 ms of run-in so
// that the filter has settled.
std::vector<double> aboveKick(const float* audio, size_t count, double rate, long from, long to, double hz,
                              const RefineConstants&) {
    Biquad hp = Biquad::highPass(hz, rate);
    const long runIn = static_cast<long>(0.020 * rate);
    std::vector<double> y;
    y.reserve(static_cast<size_t>(std::max(0L, to - from)));
    for (long i = std::max(0L, from - runIn); i < to; ++i) {
        const double x = i < static_cast<long>(count) ? cleanSample(audio[i]) : 0.0;
        const double v = hp.process(x);
        if (i >= from) y.push_back(v);
    }
    while (static_cast<long>(y.size()) < to - from) y.insert(y.begin(), 0.0);
    return y;
}

long ms(double v, double rate) { return std::lround(v * rate / 1000.0); }

}  // namespace

long strokeOnset(const float* audio, size_t count, double rate, long frameEnd, const RefineConstants& c) {
    const long search = ms(c.onsetSearchMs, rate), before = ms(3.0, rate), after = ms(2.0, rate);
    const long from = std::max(0L, frameEnd - search - before);
    const long to = std::min(static_cast<long>(count), frameEnd + after);
    if (to - from < 2) return std::max(0L, std::min(frameEnd, static_cast<long>(count) - 1));
    const std::vector<double> y = aboveKick(audio, count, rate, from, to, c.onsetHighPassHz, c);
    const long start = std::min<long>(before, static_cast<long>(y.size()));
    double background = 0.0, peak = 0.0;
    for (long i = 0; i < start; ++i) background = std::max(background, std::fabs(y[i]));
    long peakAt = start;
    for (long i = start; i < static_cast<long>(y.size()); ++i)
        if (std::fabs(y[i]) > peak) peak = std::fabs(y[i]), peakAt = i;
    const double level = background + c.onsetFraction * std::max(0.0, peak - background);
    for (long i = start; i <= peakAt; ++i)
        if (std::fabs(y[i]) >= level) return from + i;
    return from + peakAt;
}

float strokeLevel(const float* audio, size_t count, long onset, long limit) {
    float peak = 0.0f;
    const long end = std::min(limit, static_cast<long>(count));
    for (long i = std::max(0L, onset); i < end; ++i)
        peak = std::max(peak, static_cast<float>(std::fabs(cleanSample(audio[i]))));
    return peak;
}

AttackSound attackSound(const float* audio, size_t count, double rate, long onset, const RefineConstants& c) {
    const long w = std::max(2L, ms(c.brightnessWindowMs, rate));
    const long gap = ms(1.0, rate);
    const long from = onset - gap - w;
    const std::vector<double> y = aboveKick(audio, count, rate, from, onset + w, c.lowBandHz, c);
    auto energies = [&](long a, long b, double& e, double& d) {
        e = d = 0.0;
        for (long i = std::max(1L, a); i < b; ++i) {
            e += y[i] * y[i];
            const double s = y[i] - y[i - 1];
            d += s * s;
        }
    };
    double eb, db, ea, da;
    energies(0, w, eb, db);
    energies(w + gap, 2 * w + gap, ea, da);
    AttackSound a;
    const double d = da - db, e = ea - eb;
    if (d <= 0.0 || da <= 0.0) return a;
    a.newEnergy = true;
    const double ratio = e > 0.0 ? d / e : da / ea;
    a.brightnessHz = rate / 3.141592653589793 * std::asin(std::min(1.0, std::sqrt(ratio) / 2.0));
    return a;
}
