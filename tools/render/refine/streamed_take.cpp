#include "tools/render/refine/streamed_take.h"

#include <algorithm>
#include <cmath>

namespace {

// The take is taken in pieces this long, so that a candidate found in one
// still has its samples in the windows' history.
constexpr size_t kPiece = 1024;

long ms(double v, double rate) { return std::lround(v * rate / 1000.0); }

size_t framesOf(double v, int hop, double rate) {
    return std::max<size_t>(1, static_cast<size_t>(std::lround(v * rate / 1000.0 / hop)));
}

// How far from a candidate frame's end its rules read samples: the onset
// search and the attack's sound before it, each with its filter's 20 ms
// run-in; after it the stroke's level and the search for its body.
long reachBack(double rate, const RefineConstants& c) {
    return ms(c.onsetSearchMs, rate) + ms(3.0, rate) + ms(1.0, rate) + ms(c.brightnessWindowMs, rate) +
           static_cast<long>(0.020 * rate) + ms(2.0, rate);
}

long reachAhead(double rate, int hop, const RefineConstants& c) {
    return ms(2.0, rate) + std::max(ms(c.levelWindowMs, rate), ms(c.bodySearchMs, rate) + hop + ms(2.0, rate) +
                                                                    ms(c.brightnessWindowMs, rate)) +
           ms(2.0, rate);
}

}  // namespace

RefineTake wholeRefineTake(const float* audio, size_t count, double rate, const RefineConstants& c) {
    RefineTake t;
    t.count = count;
    t.env = computeEnvelopes(audio, count, rate, c);
    t.audio = SampleWindows::whole(audio, count);
    return t;
}

RefineTakeStream::RefineTakeStream(double rate, const RefineConstants& c)
    : c_(c),
      envelopes_(rate, c),
      lag_(framesOf(c.riseLagMs, envelopes_.levels().hopSamples, rate)),
      span_(framesOf(c.riseSpanMs, envelopes_.levels().hopSamples, rate)),
      back_(reachBack(rate, c)),
      ahead_(reachAhead(rate, envelopes_.levels().hopSamples, c)),
      audio_(back_ + kPiece + 4 * envelopes_.levels().hopSamples) {}

bool RefineTakeStream::mayBeCandidate(size_t k) const {
    // The onset function adds, band by band, the rise of max(level, floor)
    // over max(floor, the loudest frame of the span before): never more than
    // the rise of the level itself over that frame, in float arithmetic too.
    if (k < lag_) return true;
    const BandEnvelopes& env = envelopes_.levels();
    const size_t to = k - lag_, from = to > span_ ? to - span_ : 0;
    float bound = 0.0f;
    for (int b = 0; b < kNumBands; ++b) {
        const float wgt = b == kLowBand || b == kMidBand || b == kHighBand ? 1.0f
                          : b == kKickBand                                 ? static_cast<float>(c_.kickOnsetWeight)
                                                                           : 0.0f;
        if (wgt == 0.0f) continue;
        const std::vector<float>& level = env.levelDb[b];
        float before = level[from];
        for (size_t j = from + 1; j <= to; ++j) before = std::max(before, level[j]);
        bound += wgt * std::max(0.0f, level[k] - before);
    }
    return bound >= c_.pickStrength;
}

void RefineTakeStream::feed(const float* audio, size_t count) {
    for (size_t done = 0; done < count; done += kPiece) {
        const size_t n = std::min(kPiece, count - done);
        envelopes_.feed(audio + done, n);
        audio_.feed(audio + done, n);
        count_ += n;
        const BandEnvelopes& env = envelopes_.levels();
        for (; checked_ < env.frames(); ++checked_)
            if (mayBeCandidate(checked_)) {
                const long end = env.frameEndSample(checked_);
                audio_.keep(end - back_, end + ahead_);
            }
    }
}

RefineTake RefineTakeStream::finish() {
    RefineTake t;
    t.count = count_;
    t.env = envelopes_.finish();
    audio_.finish();
    t.audio = std::move(audio_);
    return t;
}
