// What the refinement reads of a take: the band envelopes of all of it, and
// its samples only where a rule measures them (around the frames that can
// become onset candidates). Gathered while the take streams past, so that a
// long take is never held whole; the refinement's answer is the same, to the
// bit, as from the whole take in memory.
#pragma once

#include <cstdint>

#include "tools/render/refine/envelope.h"
#include "refine/refine_constants.h"
#include "tools/render/refine/sample_windows.h"

#include <cstddef>

struct RefineTake {
    size_t count = 0;  // samples in the take
    BandEnvelopes env;
    SampleWindows audio;
};

// The whole take in memory, read in place.
RefineTake wholeRefineTake(const float* audio, size_t count, double sampleRate, const RefineConstants& c = {});

class RefineTakeStream {
public:
    // everyCandidate: keep the samples of every candidate, not only of those
    // that can make a stroke (for a report that lists them all).
    explicit RefineTakeStream(double sampleRate, const RefineConstants& c = {}, bool everyCandidate = false);
    void feed(const float* audio, size_t count);
    RefineTake finish();

private:
    // Whether frame k can become a candidate: its onset function without the
    // noise floors (not known before the take's end) is a bound from above.
    bool mayBeCandidate(size_t k) const;
    void check(size_t upTo);  // the frames before upTo

    RefineConstants c_;
    EnvelopeStream envelopes_;
    size_t count_ = 0, checked_ = 0;
    size_t lag_ = 1, span_ = 1;
    int64_t back_ = 0, ahead_ = 0;  // the samples a candidate's rules read around its frame's end
    size_t attack_ = 1;          // an attack's frames after its onset frame
    double leastRise_ = 0.0;     // the smallest attack whose samples the refinement measures
    SampleWindows audio_;
};
