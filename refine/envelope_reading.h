// What the refinement reads from the band envelopes: the onset function at a
// frame, an attack's rise, how a stroke's sound carries on, where its body
// begins. Written once for any envelope that answers frames(), frameOf(),
// frameEndSample(), level(band, frame), noiseDb[band] and hopSamples: the
// whole take's (offline) and a stream's ring of recent frames alike.
#pragma once

#include <cstdint>

#include "refine/attack_features.h"
#include "refine/bands.h"
#include "refine/refine_constants.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace envelope_reading {

inline int64_t ms(double v, double rate) { return std::llround(v * rate / 1000.0); }

inline size_t framesOf(double ms, int hopSamples, double rate) {
    return std::max<size_t>(1, static_cast<size_t>(std::lround(ms * rate / 1000.0 / hopSamples)));
}

inline bool snareBand(int b) { return b == kLowBand || b == kMidBand || b == kHighBand; }

inline float bandWeight(int b, const RefineConstants& c) {
    return snareBand(b) ? 1.0f : b == kKickBand ? static_cast<float>(c.kickOnsetWeight) : 0.0f;
}

// A band's level before frame k: the loudest frame of the span that ends the
// lag before it, never below the band's noise floor plus the margin.
template <class Env>
float levelBefore(const Env& env, int b, size_t k, size_t lag, size_t span, const RefineConstants& c) {
    float before = env.noiseDb[b] + static_cast<float>(c.noiseMarginDb);
    if (k < lag) return before;
    const size_t to = k - lag, from = to > span ? to - span : 0;
    for (size_t j = from; j <= to; ++j) before = std::max(before, env.level(b, j));
    return before;
}

}  // namespace envelope_reading

// The onset function at frame k: how far the bands rose over their own level a
// few milliseconds before, summed with each band's weight.
template <class Env>
float onsetStrength(const Env& env, size_t k, double rate, const RefineConstants& c) {
    using namespace envelope_reading;
    const size_t lag = framesOf(c.riseLagMs, env.hopSamples, rate), span = framesOf(c.riseSpanMs, env.hopSamples, rate);
    float strength = 0.0f;
    for (int b = 0; b < kNumBands; ++b) {
        const float wgt = bandWeight(b, c);
        if (wgt == 0.0f) continue;
        const float floorDb = env.noiseDb[b] + static_cast<float>(c.noiseMarginDb);
        const float now = std::max(env.level(b, k), floorDb);
        strength += wgt * std::max(0.0f, now - levelBefore(env, b, k, lag, span, c));
    }
    return strength;
}

// What the attack at frame k did, from the level before it to the loudest
// frame of its first milliseconds (as far as the envelope reaches).
template <class Env>
AttackRise measureAttack(const Env& env, size_t k, double rate, const RefineConstants& c) {
    using namespace envelope_reading;
    AttackRise a;
    const size_t n = env.frames();
    const size_t lag = framesOf(c.riseLagMs, env.hopSamples, rate), span = framesOf(c.riseSpanMs, env.hopSamples, rate);
    const size_t attack = framesOf(c.attackMs, env.hopSamples, rate), sound = framesOf(c.attackSoundMs, env.hopSamples, rate);
    double added = 0.0;
    for (int b = 0; b < kNumBands; ++b) {
        const float before = levelBefore(env, b, k, lag, span, c);
        float peak = -200.0f, early = -200.0f;
        for (size_t j = k; j < std::min(n, k + attack + 1); ++j) {
            peak = std::max(peak, env.level(b, j));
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

namespace envelope_reading {

// The loudest frame, and the mean energy of the frames, whose hops hold the
// samples [from, to).
template <class Env>
float loudestDb(const Env& env, int band, int64_t from, int64_t to) {
    float m = -200.0f;
    for (size_t j = env.frameOf(from); j < std::min(env.frames(), env.frameOf(to)); ++j) m = std::max(m, env.level(band, j));
    return m;
}

template <class Env>
float meanDb(const Env& env, int band, int64_t from, int64_t to) {
    const size_t a = env.frameOf(from), z = std::min(env.frames(), env.frameOf(to));
    double e = 0.0;
    for (size_t j = a; j < z; ++j) e += std::pow(10.0, env.level(band, j) / 10.0);
    return z > a ? static_cast<float>(10.0 * std::log10(e / static_cast<double>(z - a) + 1e-20)) : -200.0f;
}

}  // namespace envelope_reading

// `next` is the onset of the next stroke (its sound ends the window).
template <class Env>
StrokeSustain strokeSustain(const Env& env, int64_t onset, int64_t next, double rate, const RefineConstants& c) {
    using namespace envelope_reading;
    StrokeSustain s;
    const int64_t from = onset + ms(c.sustainFromMs, rate);
    // The window ends a millisecond before the next stroke, whose own sound
    // (a 2 ms frame reaches back that far) must not count.
    const int64_t to = std::min(onset + ms(c.sustainToMs, rate), next - ms(1.0, rate));
    if (to - from < ms(c.sustainLeastMs, rate)) return s;
    const int64_t attackEnd = onset + ms(c.attackSoundMs, rate);
    s.known = true;
    s.lowDb = meanDb(env, kLowBand, from, to) - loudestDb(env, kLowBand, onset, attackEnd);
    s.midDb = meanDb(env, kMidBand, from, to) - loudestDb(env, kMidBand, onset, attackEnd);
    s.highDb = meanDb(env, kHighBand, from, to) - loudestDb(env, kHighBand, onset, attackEnd);
    return s;
}

// Where a stroke's body begins: its onset, unless the head's band after the
// attack is far louder than in it (a hi-hat just before the stroke took the
// onset); then the onset of the head band's swell.
template <class Env>
int64_t strokeBody(const Env& env, const SampleWindow& audio, double rate, int64_t onset, int64_t next, const RefineConstants& c,
                double* scratch) {
    using namespace envelope_reading;
    const StrokeSustain after = strokeSustain(env, onset, next, rate, c);
    if (!after.known || after.lowDb < c.lateBodyDb) return onset;
    const size_t first = env.frameOf(onset), n = env.frames();
    const size_t early = std::min(n, env.frameOf(onset + ms(c.bodyEarlyMs, rate)) + 1);
    const size_t last = std::min(n, env.frameOf(std::min(onset + ms(c.bodySearchMs, rate), next - ms(1.0, rate))) + 1);
    float start = -200.0f;
    for (size_t j = first; j < early; ++j) start = std::max(start, env.level(kLowBand, j));
    for (size_t j = early; j < last; ++j)
        if (env.level(kLowBand, j) >= start + c.bodyRiseDb)
            return std::max(onset, strokeOnset(audio, rate, env.frameEndSample(j), c, scratch));
    return onset;
}
