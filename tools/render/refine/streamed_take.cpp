#include "tools/render/refine/streamed_take.h"

#include "refine/ghost_rule.h"

#include <algorithm>
#include <cmath>

namespace {

// The take is taken in pieces this long, so that a candidate found in one
// still has its samples in the windows' history.
constexpr size_t kPiece = 1024;

int64_t ms(double v, double rate) { return std::llround(v * rate / 1000.0); }

size_t framesOf(double v, int hop, double rate) {
    return std::max<size_t>(1, static_cast<size_t>(std::lround(v * rate / 1000.0 / hop)));
}

// How far from a candidate frame's end its rules read samples: the onset
// search and the attack's sound before it, each with its filter's 20 ms
// run-in; after it the stroke's level and the search for its body.
int64_t reachBack(double rate, const RefineConstants& c) {
    return ms(c.onsetSearchMs, rate) + ms(3.0, rate) + ms(1.0, rate) + ms(c.brightnessWindowMs, rate) +
           static_cast<int64_t>(0.020 * rate) + ms(2.0, rate);
}

int64_t reachAhead(double rate, int hop, const RefineConstants& c) {
    return ms(2.0, rate) + std::max(ms(c.levelWindowMs, rate), ms(c.bodySearchMs, rate) + hop + ms(2.0, rate) +
                                                                    ms(c.brightnessWindowMs, rate)) +
           ms(2.0, rate);
}

}  // namespace

int64_t refineSampleReach(double rate, const RefineConstants& c) {
    const int hop = std::max(1, static_cast<int>(std::lround(c.hopMs * rate / 1000.0)));
    return std::max(reachBack(rate, c), reachAhead(rate, hop, c));
}

RefineTake wholeRefineTake(const float* audio, size_t count, double rate, const RefineConstants& c) {
    RefineTake t;
    t.count = count;
    t.env = computeEnvelopes(audio, count, rate, c);
    t.audio = SampleWindows::whole(audio, count);
    return t;
}

RefineTakeStream::RefineTakeStream(double rate, const RefineConstants& c, bool everyCandidate)
    : c_(c),
      envelopes_(rate, c),
      lag_(framesOf(c.riseLagMs, envelopes_.levels().hopSamples, rate)),
      span_(framesOf(c.riseSpanMs, envelopes_.levels().hopSamples, rate)),
      back_(reachBack(rate, c)),
      ahead_(reachAhead(rate, envelopes_.levels().hopSamples, c)),
      attack_(framesOf(c.attackMs, envelopes_.levels().hopSamples, rate)),
      leastRise_(everyCandidate ? -1.0 : std::min({c.keepStrength, c.addStrength, c.runStrength})),
      ghostRise_(everyCandidate ? -1.0 : leastCandidateRise(c)),
      ghostFrom_(framesOf(std::max(0.0, c.ghostFromMs - c.pickRadiusMs - c.attackMs), envelopes_.levels().hopSamples, rate)),
      ghostReach_(framesOf(c.ghostToMs + c.pickRadiusMs + c.attackMs, envelopes_.levels().hopSamples, rate)),
      audio_(back_ + static_cast<int64_t>(kPiece + (attack_ + 4) * static_cast<size_t>(envelopes_.levels().hopSamples))) {}

RefineTakeStream RefineTakeStream::envelopesOnly(double rate, const RefineConstants& c) {
    RefineTakeStream s(rate, c);
    s.keepSamples_ = false;
    s.audio_ = SampleWindows();
    return s;
}

float RefineTakeStream::attackBound(size_t k) const {
    // The onset function adds, band by band, the rise of max(level, floor)
    // over max(floor, the loudest frame of the span before), and an attack's
    // size the rise of its loudest frame over the same: neither is ever more
    // than the rise of the level itself, in float arithmetic too. Only an
    // attack whose size can make a stroke has its samples measured.
    if (k < lag_) return 1e30f;
    const BandEnvelopes& env = envelopes_.levels();
    const size_t n = env.frames();
    const size_t to = k - lag_, from = to > span_ ? to - span_ : 0;
    float onset = 0.0f, attack = 0.0f;
    for (int b = 0; b < kNumBands; ++b) {
        const float wgt = b == kLowBand || b == kMidBand || b == kHighBand ? 1.0f
                          : b == kKickBand                                 ? static_cast<float>(c_.kickOnsetWeight)
                                                                           : 0.0f;
        if (wgt == 0.0f) continue;
        const std::vector<float>& level = env.levelDb[b];
        float before = level[from];
        for (size_t j = from + 1; j <= to; ++j) before = std::max(before, level[j]);
        float peak = -200.0f;
        for (size_t j = k; j < std::min(n, k + attack_ + 1); ++j) peak = std::max(peak, level[j]);
        onset += wgt * std::max(0.0f, level[k] - before);
        attack += wgt * std::max(0.0f, peak - before);
    }
    return onset >= c_.pickStrength ? attack : -1e30f;
}

// A rise that only the ghost rule can make a stroke counts only where that
// rule looks: within its window (with margins for onsets and attacks) after
// a frame that may be a stroke, or a ghost note itself.
bool RefineTakeStream::mayBeCandidate(size_t k) {
    const double attack = attackBound(k);
    while (!anchors_.empty() && anchors_.front() + ghostReach_ < k) anchors_.pop_front();
    const bool may = attack >= leastRise_ ||
                     (attack >= ghostRise_ && !anchors_.empty() && anchors_.front() + ghostFrom_ <= k);
    if (may) anchors_.push_back(k);
    return may;
}

void RefineTakeStream::check(size_t upTo) {
    if (!keepSamples_) return;
    const BandEnvelopes& env = envelopes_.levels();
    for (; checked_ < upTo; ++checked_)
        if (mayBeCandidate(checked_)) {
            const int64_t end = env.frameEndSample(checked_);
            audio_.keep(end - back_, end + ahead_);
        }
}

void RefineTakeStream::feed(const float* audio, size_t count) {
    for (size_t done = 0; done < count; done += kPiece) {
        const size_t n = std::min(kPiece, count - done);
        envelopes_.feed(audio + done, n);
        if (keepSamples_) audio_.feed(audio + done, n);
        count_ += n;
        // A frame is judged once its attack's frames are all in.
        const size_t frames = envelopes_.levels().frames();
        if (frames > attack_) check(frames - attack_);
    }
}

RefineTake RefineTakeStream::finish() {
    check(envelopes_.levels().frames());
    RefineTake t;
    t.count = count_;
    t.env = envelopes_.finish();
    audio_.finish();
    t.audio = std::move(audio_);
    return t;
}
