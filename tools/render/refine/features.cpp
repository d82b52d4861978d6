#include "tools/render/refine/features.h"

#include "tools/render/refine/biquad.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The signal above the kick band over [from, to), with 20 ms of run-in so
// that the filter has settled.
std::vector<double> aboveKick(const SampleSpan& audio, size_t count, double rate, long from, long to, double hz,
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

long strokeOnset(const SampleSpan& audio, size_t count, double rate, long frameEnd, const RefineConstants& c) {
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

float strokeLevel(const SampleSpan& audio, size_t count, long onset, long limit) {
    float peak = 0.0f;
    const long end = std::min(limit, static_cast<long>(count));
    for (long i = std::max(0L, onset); i < end; ++i)
        peak = std::max(peak, static_cast<float>(std::fabs(cleanSample(audio[i]))));
    return peak;
}

AttackSound attackSound(const SampleSpan& audio, size_t count, double rate, long onset, const RefineConstants& c) {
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
    const double ratio = e > 0.0 ? d / e : da / ea;
    a.brightnessHz = rate / 3.141592653589793 * std::asin(std::min(1.0, std::sqrt(ratio) / 2.0));
    return a;
}

namespace {

// The loudest frame, and the mean energy of the frames, whose hops hold the
// samples [from, to).
float loudestDb(const BandEnvelopes& env, int band, long from, long to) {
    float m = -200.0f;
    for (size_t j = env.frameOf(from); j < std::min(env.frames(), env.frameOf(to)); ++j) m = std::max(m, env.levelDb[band][j]);
    return m;
}

float meanDb(const BandEnvelopes& env, int band, long from, long to) {
    const size_t a = env.frameOf(from), z = std::min(env.frames(), env.frameOf(to));
    double e = 0.0;
    for (size_t j = a; j < z; ++j) e += std::pow(10.0, env.levelDb[band][j] / 10.0);
    return z > a ? static_cast<float>(10.0 * std::log10(e / static_cast<double>(z - a) + 1e-20)) : -200.0f;
}

}  // namespace

StrokeSustain strokeSustain(const BandEnvelopes& env, long onset, long next, double rate, const RefineConstants& c) {
    StrokeSustain s;
    const long from = onset + ms(c.sustainFromMs, rate);
    // The window ends a millisecond before the next stroke, whose own sound
    // (a 2 ms frame reaches back that far) must not count.
    const long to = std::min(onset + ms(c.sustainToMs, rate), next - ms(1.0, rate));
    if (to - from < ms(c.sustainLeastMs, rate)) return s;
    const long attackEnd = onset + ms(c.attackSoundMs, rate);
    s.known = true;
    s.lowDb = meanDb(env, kLowBand, from, to) - loudestDb(env, kLowBand, onset, attackEnd);
    s.midDb = meanDb(env, kMidBand, from, to) - loudestDb(env, kMidBand, onset, attackEnd);
    s.highDb = meanDb(env, kHighBand, from, to) - loudestDb(env, kHighBand, onset, attackEnd);
    return s;
}

long strokeBody(const BandEnvelopes& env, const SampleSpan& audio, size_t count, double rate, long onset, long next,
                const RefineConstants& c) {
    // The head's band after the attack far louder than in it: the attack
    // window missed the stroke's body.
    const StrokeSustain after = strokeSustain(env, onset, next, rate, c);
    if (!after.known || after.lowDb < c.lateBodyDb) return onset;
    const auto& low = env.levelDb[kLowBand];
    const size_t first = env.frameOf(onset), n = env.frames();
    const size_t early = std::min(n, env.frameOf(onset + ms(c.bodyEarlyMs, rate)) + 1);
    const size_t last = std::min(n, env.frameOf(std::min(onset + ms(c.bodySearchMs, rate), next - ms(1.0, rate))) + 1);
    float start = -200.0f;
    for (size_t j = first; j < early; ++j) start = std::max(start, low[j]);
    for (size_t j = early; j < last; ++j)
        if (low[j] >= start + c.bodyRiseDb) return std::max(onset, strokeOnset(audio, count, rate, env.frameEndSample(j), c));
    return onset;
}
