/*
 * Adapts the shared stroke measurements to the take's samples: each function wraps the span as a
 * SampleWindow, adds scratch space where the measurement needs it, and calls the shared overload
 * of the same name. The window and scratch arguments select that overload, so these calls do not
 * recurse.
 */
#include "tools/render/refine/features.h"

#include <vector>

namespace {

SampleWindow windowOf(const SampleSpan& audio, size_t count) {
    return {audio.data, audio.begin, static_cast<int64_t>(count), 0};
}

// Allocated afresh for each call, so measurements share no state; the buffer must outlive the call
// that receives its pointer.
std::vector<double> scratchFor(double rate, const RefineConstants& c) {
    return std::vector<double>(attackScratchSamples(rate, c));
}

}  // namespace

int64_t strokeOnset(const SampleSpan& audio, size_t count, double rate, int64_t frameEnd, const RefineConstants& c) {
    std::vector<double> scratch = scratchFor(rate, c);
    return strokeOnset(windowOf(audio, count), rate, frameEnd, c, scratch.data());
}

float strokeLevel(const SampleSpan& audio, size_t count, int64_t onset, int64_t limit) {
    return strokeLevel(windowOf(audio, count), onset, limit);
}

AttackSound attackSound(const SampleSpan& audio, size_t count, double rate, int64_t onset, const RefineConstants& c) {
    std::vector<double> scratch = scratchFor(rate, c);
    return attackSound(windowOf(audio, count), rate, onset, c, scratch.data());
}

int64_t strokeBody(const BandEnvelopes& env, const SampleSpan& audio, size_t count, double rate, int64_t onset, int64_t next,
                const RefineConstants& c) {
    std::vector<double> scratch = scratchFor(rate, c);
    return strokeBody(env, windowOf(audio, count), rate, onset, next, c, scratch.data());
}
