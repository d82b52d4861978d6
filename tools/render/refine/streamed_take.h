// What the refinement reads of a take: the band envelopes of all of it, and
// its samples only where a rule measures them (around the frames that can
// become onset candidates), or none when the take is read again for them.
// Gathered while the take streams past, so that a long take is never held
// whole; the refinement's answer is the same, to the bit, as from the whole
// take in memory.
#pragma once

#include <cstdint>

#include "tools/render/refine/envelope.h"
#include "refine/refine_constants.h"
#include "tools/render/refine/sample_windows.h"

#include <cstddef>
#include <deque>
#include <cstdint>

struct RefineTake {
    size_t count = 0;  // samples in the take
    BandEnvelopes env;
    SampleWindows audio;
};

// How far from a candidate's frame end (or a stroke's) the refinement's
// rules read samples, either way.
int64_t refineSampleReach(double sampleRate, const RefineConstants& c = {});

// The whole take in memory, read in place.
RefineTake wholeRefineTake(const float* audio, size_t count, double sampleRate, const RefineConstants& c = {});

class RefineTakeStream {
public:
    // everyCandidate: keep the samples of every candidate, not only of those
    // that can make a stroke (for a report that lists them all).
    explicit RefineTakeStream(double sampleRate, const RefineConstants& c = {}, bool everyCandidate = false);
    // Gathers the envelopes alone and keeps no samples: for a take that is
    // read through again once the candidates are known (ReplayAccess).
    static RefineTakeStream envelopesOnly(double sampleRate, const RefineConstants& c = {});
    void feed(const float* audio, size_t count);
    RefineTake finish();

private:
    // Whether frame k can become a candidate: its onset function without the
    // noise floors (not known before the take's end) is a bound from above.
    bool mayBeCandidate(size_t k);
    float attackBound(size_t k) const;  // the attack's rise bounded from above; below any bar where no candidate
    void check(size_t upTo);  // the frames before upTo

    RefineConstants c_;
    EnvelopeStream envelopes_;
    size_t count_ = 0, checked_ = 0;
    size_t lag_ = 1, span_ = 1;
    int64_t back_ = 0, ahead_ = 0;  // the samples a candidate's rules read around its frame's end
    size_t attack_ = 1;          // an attack's frames after its onset frame
    double leastRise_ = 0.0;     // the smallest attack whose samples the refinement measures
    double ghostRise_ = 0.0;     // ...or the smallest the ghost rule takes, within its reach after one
    size_t ghostFrom_ = 0, ghostReach_ = 0;  // where it looks after a stroke (frames)
    std::deque<size_t> anchors_;  // the frames within its reach that may be a stroke
    bool keepSamples_ = true;
    SampleWindows audio_;
};
