// What the note stages and the plot read of the channel the plug-in listened
// to, gathered block by block while the plug-in processes it: the
// refinement's envelopes and candidate windows, the samples before each of
// the plug-in's decisions for onset alignment, the plot's waveform. The
// channel itself can go as soon as the plug-in has read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/host/capture.h"
#include "tools/render/plot.h"
#include "tools/render/refine/streamed_take.h"

namespace render {

struct TakeFeatures {
    int64_t frames = 0;
    double sampleRate = 44100.0;
    std::optional<RefineTake> refine;  // when the refinement runs
    SampleWindows decisions;           // when notes are aligned to their onsets
    std::optional<WaveEnvelope> wave;  // when a plot is drawn
};

// Which of them a render needs.
struct FeatureNeeds {
    bool refine = true;
    bool align = true;
    bool plot = false;
};

class TakeFeatureStream {
public:
    TakeFeatureStream(double sampleRate, const FeatureNeeds& needs);
    // The next samples the plug-in read.
    void feed(const float* audio, size_t count);
    // The same in two parts that may run on two threads, each in order: the
    // refinement's features, and the others.
    bool gathersRefinement() const { return refine_.has_value(); }
    void feedRefinement(const float* audio, size_t count);
    void feedOthers(const float* audio, size_t count);
    // The plug-in's events so far: their decisions keep the samples before them.
    void eventsSeen(const host::Capture& capture);
    TakeFeatures finish(const host::Capture& capture);

private:
    void keepBefore(int64_t decision);

    TakeFeatures out_;
    FeatureNeeds needs_;
    std::optional<RefineTakeStream> refine_;
    size_t eventsSeen_ = 0;
    std::vector<int64_t> beyond_;  // decisions past what has been fed
};

// The features of a take held whole in memory (as the stream gathers them).
TakeFeatures gatherFeatures(const std::vector<float>& audio, double sampleRate, const host::Capture& capture,
                            const FeatureNeeds& needs);

}  // namespace render
