#include "refine/attack_features.h"

#include "refine/biquad.h"

#include <algorithm>
#include <cmath>

namespace {

long ms(double v, double rate) { return std::lround(v * rate / 1000.0); }

// The signal above `hz` over [from, to) into y, with 20 ms of run-in so that
// the filter has settled; samples before the take's start are silence.
void aboveBand(const SampleWindow& audio, double rate, long from, long to, double hz, double* y) {
    Biquad hp = Biquad::highPass(hz, rate);
    const long runIn = static_cast<long>(0.020 * rate);
    for (long i = from; i < std::min(0L, to); ++i) y[i - from] = 0.0;
    for (long i = std::max(0L, from - runIn); i < to; ++i) {
        const double x = i < audio.end ? cleanSample(audio.at(i)) : 0.0;
        const double v = hp.process(x);
        if (i >= from) y[i - from] = v;
    }
}

}  // namespace

size_t attackScratchSamples(double rate, const RefineConstants& c) {
    const long onsetSpan = ms(c.onsetSearchMs, rate) + ms(3.0, rate) + ms(2.0, rate);
    const long w = std::max(2L, ms(c.brightnessWindowMs, rate));
    const long soundSpan = 2 * w + ms(1.0, rate);
    return static_cast<size_t>(std::max(onsetSpan, soundSpan)) + 1;
}

long strokeOnset(const SampleWindow& audio, double rate, long frameEnd, const RefineConstants& c, double* y) {
    const long search = ms(c.onsetSearchMs, rate), before = ms(3.0, rate), after = ms(2.0, rate);
    const long from = std::max(0L, frameEnd - search - before);
    const long to = std::min(audio.end, frameEnd + after);
    if (to - from < 2) return std::max(0L, std::min(frameEnd, audio.end - 1));
    aboveBand(audio, rate, from, to, c.onsetHighPassHz, y);
    const long size = to - from;
    const long start = std::min<long>(before, size);
    double background = 0.0, peak = 0.0;
    for (long i = 0; i < start; ++i) background = std::max(background, std::fabs(y[i]));
    long peakAt = start;
    for (long i = start; i < size; ++i)
        if (std::fabs(y[i]) > peak) peak = std::fabs(y[i]), peakAt = i;
    const double level = background + c.onsetFraction * std::max(0.0, peak - background);
    for (long i = start; i <= peakAt; ++i)
        if (std::fabs(y[i]) >= level) return from + i;
    return from + peakAt;
}

float strokeLevel(const SampleWindow& audio, long onset, long limit) {
    float peak = 0.0f;
    const long end = std::min(limit, audio.end);
    for (long i = std::max(0L, onset); i < end; ++i)
        peak = std::max(peak, static_cast<float>(std::fabs(cleanSample(audio.at(i)))));
    return peak;
}

AttackSound attackSound(const SampleWindow& audio, double rate, long onset, const RefineConstants& c, double* y) {
    const long w = std::max(2L, ms(c.brightnessWindowMs, rate));
    const long gap = ms(1.0, rate);
    const long from = onset - gap - w;
    aboveBand(audio, rate, from, onset + w, c.lowBandHz, y);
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
    const double ratio = e > 0.0 ? d / e : da / ea;
    a.brightnessHz = rate / 3.141592653589793 * std::asin(std::min(1.0, std::sqrt(ratio) / 2.0));
    return a;
}
