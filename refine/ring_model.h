// How a stroke of this take rings on, band by band, and what of a later
// moment that ring does not explain.
//
// A soft stroke 80 ms after an accent lands where the accent's tail is as
// loud as it is: over the last few milliseconds it hardly rises, and the
// tail's own swells (the head's modes beating, the wires rattling back) rise
// as far. What tells it is the tail it lands on: the kit's strokes decay
// alike, so the tail of a found stroke is predicted from its own peak in
// each band and the decay the take's clear strokes (those with nothing after
// them for a while) showed. A new stroke puts energy on top of that
// prediction; the tail's own swells stray from it as far before the moment
// as at it.
//
// Fixed size: the stream keeps one among its state and allocates nothing for it.
#pragma once

#include <cstdint>

#include "refine/bands.h"
#include "refine/envelope_reading.h"
#include "refine/refine_constants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

// A stroke's peak in the bands the model follows: its loudest frame in each
// within the attack, and that frame.
struct RingPeak {
    static constexpr int kBands = 3;  // low, mid, high
    std::array<float, kBands> levelDb{};
    std::array<size_t, kBands> frame{};
    bool known = false;
};

class RingModel {
public:
    static constexpr int kBands = RingPeak::kBands;
    // 200 ms of frames at the envelope's 0.5 ms hop, the longest a tail is followed.
    static constexpr size_t kMaxLags = 400;

    static constexpr int bandOf(int i) { return kLowBand + i; }

    void clear() {
        sum_ = {};
        count_ = {};
        strokes_ = 0;
    }
    // How many clear strokes taught it.
    int strokes() const { return strokes_; }
    bool known(const RefineConstants& c) const { return strokes_ >= static_cast<int>(c.ringModelLeast); }

    // A clear stroke's tail, from its peak up to (not including) frame `end`.
    template <class Env>
    void learn(const Env& env, const RingPeak& p, size_t end) {
        if (!p.known) return;
        bool any = false;
        for (int i = 0; i < kBands; ++i) {
            for (size_t lag = 0; lag < kMaxLags && p.frame[i] + lag < std::min(end, env.frames()); ++lag) {
                sum_[i][lag] += static_cast<double>(env.level(bandOf(i), p.frame[i] + lag) - p.levelDb[i]);
                ++count_[i][lag];
                any = true;
            }
        }
        strokes_ += any;
    }

    // The tail's level this many frames after the peak, against the peak (dB);
    // false where no clear stroke rang that long.
    bool decayDb(int i, size_t lag, float& out) const {
        if (lag >= kMaxLags || count_[i][lag] == 0) return false;
        out = static_cast<float>(sum_[i][lag] / count_[i][lag]);
        return true;
    }

private:
    std::array<std::array<double, kMaxLags>, kBands> sum_{};
    std::array<std::array<uint32_t, kMaxLags>, kBands> count_{};
    int strokes_ = 0;
};

// The stroke's peak in each band, within its attack from the onset's frame.
template <class Env>
RingPeak ringPeak(const Env& env, int64_t onset, double rate, const RefineConstants& c) {
    RingPeak p;
    const size_t from = env.frameOf(onset), n = env.frames();
    const size_t to = std::min(n, from + envelope_reading::framesOf(c.attackMs, env.hopSamples, rate) + 1);
    if (from >= to) return p;
    for (int i = 0; i < RingPeak::kBands; ++i) {
        p.levelDb[i] = -200.0f;
        for (size_t j = from; j < to; ++j)
            if (env.level(RingModel::bandOf(i), j) > p.levelDb[i]) {
                p.levelDb[i] = env.level(RingModel::bandOf(i), j);
                p.frame[i] = j;
            }
    }
    p.known = true;
    return p;
}

// What the last stroke's ring does not explain at a candidate (frame k):
// in each band, how far the level over the candidate's attack stands above
// the ring the model predicts, beyond the most the tail strayed above it
// before (from the end of the last stroke's own attack to a few
// milliseconds before the candidate), summed over the low, mid and high
// bands.
struct RingExcess {
    bool known = false;
    float sumDb = 0.0f;
    // How far the tail before the candidate lay from the prediction on the
    // whole (the largest of the bands' mean distances): a stroke that rings
    // unlike the take's clear strokes (a side-stick among hits) is not
    // predicted by them.
    float strayDb = 0.0f;
};

template <class Env>
RingExcess ringExcess(const Env& env, const RingModel& model, const RingPeak& last, size_t k, double rate,
                      const RefineConstants& c) {
    using namespace envelope_reading;
    RingExcess e;
    if (!last.known || !model.known(c)) return e;
    const size_t n = env.frames();
    const size_t lag = framesOf(c.riseLagMs, env.hopSamples, rate);
    const size_t attack = framesOf(c.attackMs, env.hopSamples, rate);
    const size_t settle = framesOf(c.ringSettleMs, env.hopSamples, rate);
    // Only a candidate the ghost rule can take: the tail is read no further back.
    if (k > last.frame[0] + framesOf(c.ghostToMs + c.pickRadiusMs, env.hopSamples, rate)) return e;
    for (int i = 0; i < RingPeak::kBands; ++i) {
        const int b = RingModel::bandOf(i);
        const float floorDb = env.noiseDb[b] + static_cast<float>(c.noiseMarginDb);
        // The level over the ring, floored where both lie in the noise.
        auto over = [&](size_t j, float& out) {
            float d = 0.0f;
            if (j < last.frame[i] || !model.decayDb(i, j - last.frame[i], d)) return false;
            const float ring = std::max(last.levelDb[i] + d, floorDb);
            out = std::max(env.level(b, j), floorDb) - ring;
            return true;
        };
        const size_t from = last.frame[i] + settle;
        if (k < from + lag) return e;
        float before = -200.0f, now = -200.0f, v = 0.0f;
        double strayed = 0.0;
        int heard = 0;
        for (size_t j = from; j + lag <= k; ++j)
            if (over(j, v)) {
                before = std::max(before, v);
                strayed += v;
                ++heard;
            }
        for (size_t j = k; j < std::min(n, k + attack + 1); ++j)
            if (over(j, v)) now = std::max(now, v);
        if (before <= -200.0f || now <= -200.0f) return e;
        const float x = std::max(0.0f, now - before);
        e.strayDb = std::max(e.strayDb, static_cast<float>(std::fabs(strayed / heard)));
        e.sumDb += x;
    }
    e.known = true;
    return e;
}
