#include "tools/render/take_features.h"

#include <algorithm>

#include "tools/render/onset_align.h"

namespace render {

namespace {

constexpr uint8_t kThruMark = 99;  // the plug-in's mark on passed-through MIDI

bool isNoteOn(const host::CapturedEvent& e) {
    return e.type == 1 && e.reserved1 != kThruMark && (e.status & 0xF0) == 0x90 && e.data2 > 0;
}

}  // namespace

TakeFeatureStream::TakeFeatureStream(double sampleRate, const FeatureNeeds& needs) : needs_(needs) {
    out_.sampleRate = sampleRate;
    if (needs.refine) refine_.emplace(sampleRate);
    int64_t first = 0, end = 0;
    alignWindow(sampleRate, 0, 1, first, end);
    out_.decisions = SampleWindows(end - first + 4096);
    if (needs.plot) out_.wave.emplace(sampleRate);
}

void TakeFeatureStream::feed(const float* audio, size_t count) {
    feedRefinement(audio, count);
    feedOthers(audio, count);
}

void TakeFeatureStream::feedRefinement(const float* audio, size_t count) {
    if (refine_) refine_->feed(audio, count);
}

void TakeFeatureStream::feedOthers(const float* audio, size_t count) {
    // Onset alignment reads the samples before the plug-in's own decisions
    // only: the refinement places every note it keeps or adds itself.
    if (needs_.align && !needs_.refine) out_.decisions.feed(audio, count);
    if (out_.wave) out_.wave->feed(audio, count);
    out_.frames += static_cast<int64_t>(count);
}

void TakeFeatureStream::keepBefore(int64_t decision) {
    if (decision < 0) return;
    int64_t first = 0, end = 0;
    alignWindow(out_.sampleRate, decision, std::max<int64_t>(out_.frames, decision + 1), first, end);
    out_.decisions.keep(first, end);
}

void TakeFeatureStream::eventsSeen(const host::Capture& capture) {
    if (!needs_.align || needs_.refine) return;
    for (; eventsSeen_ < capture.events.size(); ++eventsSeen_) {
        const host::CapturedEvent& e = capture.events[eventsSeen_];
        if (!isNoteOn(e)) continue;
        const int64_t decision = e.sample - 1;  // see Note::decisionSample
        // One past the take's end (known only at its end) searches back from
        // its last sample instead.
        if (decision >= out_.frames) beyond_.push_back(decision);
        keepBefore(decision);
    }
}

TakeFeatures TakeFeatureStream::finish(const host::Capture& capture) {
    eventsSeen(capture);
    // A decision past the take's end searches back from its last sample.
    for (const int64_t d : beyond_)
        if (d >= out_.frames) keepBefore(out_.frames - 1);
    out_.decisions.finish();
    if (refine_) out_.refine = refine_->finish();
    return std::move(out_);
}

TakeFeatures gatherFeatures(const std::vector<float>& audio, double sampleRate, const host::Capture& capture,
                            const FeatureNeeds& needs) {
    TakeFeatureStream stream(sampleRate, needs);
    stream.feed(audio.data(), audio.size());
    return stream.finish(capture);
}

}  // namespace render
