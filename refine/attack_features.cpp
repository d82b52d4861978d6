/*
 * Measures a stroke directly in the samples: one function searches for its onset, the others take
 * an onset and read the peak level or the brightness from there. Onset and brightness both filter
 * into the caller's scratch, each overwriting it, so nothing in it lasts between calls.
 */
#include "refine/attack_features.h"

#include "refine/biquad.h"

#include <algorithm>
#include <cmath>

namespace {

int64_t ms(double v, double rate) { return std::llround(v * rate / 1000.0); }

// The signal above `hz` over [from, to) into y, with 20 ms of run-in so that
// the filter has settled; samples before the take's start are silence.
void aboveBand(const SampleWindow& audio, double rate, int64_t from, int64_t to, double hz, double* y) {
    Biquad hp = Biquad::highPass(hz, rate);
    const int64_t runIn = static_cast<int64_t>(0.020 * rate);
    // attackSound can ask for a span that begins before sample 0; zeros there keep y[0] at `from`.
    for (int64_t i = from; i < std::min(int64_t{0}, to); ++i) y[i - from] = 0.0;
    for (int64_t i = std::max(int64_t{0}, from - runIn); i < to; ++i) {
        const double x = i < audio.end ? cleanSample(audio.at(i)) : 0.0;
        const double v = hp.process(x);
        if (i >= from) y[i - from] = v;
    }
}

}  // namespace

size_t attackScratchSamples(double rate, const RefineConstants& c) {
    // Each term is rounded separately, as in the functions that fill the buffer, so the sizes
    // agree to the sample. At 48 kHz with the default constants: 192 + 144 + 96 = 432 against 2 *
    // 96 + 48 = 240, so 433.
    const int64_t onsetSpan = ms(c.onsetSearchMs, rate) + ms(3.0, rate) + ms(2.0, rate);
    const int64_t w = std::max(int64_t{2}, ms(c.brightnessWindowMs, rate));
    const int64_t soundSpan = 2 * w + ms(1.0, rate);
    return static_cast<size_t>(std::max(onsetSpan, soundSpan)) + 1;
}

int64_t strokeOnset(const SampleWindow& audio, double rate, int64_t frameEnd, const RefineConstants& c, double* y) {
    const int64_t search = ms(c.onsetSearchMs, rate), before = ms(3.0, rate), after = ms(2.0, rate);
    const int64_t from = std::max(int64_t{0}, frameEnd - search - before);
    const int64_t to = std::min(audio.end, frameEnd + after);
    if (to - from < 2) return std::max(int64_t{0}, std::min(frameEnd, audio.end - 1));
    aboveBand(audio, rate, from, to, c.onsetHighPassHz, y);
    const int64_t size = to - from;
    const int64_t start = std::min<int64_t>(before, size);
    double background = 0.0, peak = 0.0;
    for (int64_t i = 0; i < start; ++i) background = std::max(background, std::fabs(y[i]));
    int64_t peakAt = start;
    for (int64_t i = start; i < size; ++i)
        if (std::fabs(y[i]) > peak) peak = std::fabs(y[i]), peakAt = i;
    // With a background of 0.1, a peak of 0.6 and a fraction of 0.1 the level is 0.15.
    const double level = background + c.onsetFraction * std::max(0.0, peak - background);
    for (int64_t i = start; i <= peakAt; ++i)
        if (std::fabs(y[i]) >= level) return from + i;
    // Reached when the background is louder than the peak, so that no sample gets up to the level.
    return from + peakAt;
}

float strokeLevel(const SampleWindow& audio, int64_t onset, int64_t limit) {
    float peak = 0.0f;
    const int64_t end = std::min(limit, audio.end);
    for (int64_t i = std::max(int64_t{0}, onset); i < end; ++i)
        peak = std::max(peak, static_cast<float>(std::fabs(cleanSample(audio.at(i)))));
    return peak;
}

AttackSound attackSound(const SampleWindow& audio, double rate, int64_t onset, const RefineConstants& c, double* y) {
    const int64_t w = std::max(int64_t{2}, ms(c.brightnessWindowMs, rate));
    const int64_t gap = ms(1.0, rate);
    // y holds w samples of background, the gap, then w samples of attack. The gap keeps the last
    // millisecond before the onset out of both.
    const int64_t from = onset - gap - w;
    aboveBand(audio, rate, from, onset + w, c.lowBandHz, y);
    auto energies = [&](int64_t a, int64_t b, double& e, double& d) {
        e = d = 0.0;
        // The slope needs a predecessor, so index 0 is skipped.
        for (int64_t i = std::max(int64_t{1}, a); i < b; ++i) {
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
    // A sine at f has 4 sin²(πf / rate) times its own energy in its slope; this solves for f. A
    // ratio of 1 at 48 kHz gives 8000 Hz, and the cap holds the result to half the rate.
    a.brightnessHz = rate / 3.141592653589793 * std::asin(std::min(1.0, std::sqrt(ratio) / 2.0));
    return a;
}
