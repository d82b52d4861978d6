// How the refinement reaches a take's samples. Its measurements each concern
// one moment of the take and read only the samples within a short reach of
// it, so they are handed over in a batch: the take held whole or in windows
// answers each at once; a take that is read through again (a long file, never
// held) answers each as the stream passes its moment, keeping only the last
// fraction of a second.
#pragma once

#include "tools/render/refine/sample_windows.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class SampleAccess {
public:
    // measure(i, audio): `audio` holds every sample within reach of moments[i].
    using Measure = std::function<void(size_t, const SampleSpan&)>;
    virtual ~SampleAccess() = default;
    // Calls `measure` once for each moment, in the order of the moments (the
    // measurements must not depend on each other's order). False when the
    // samples cannot be had (error() says why); some measurements are then
    // not made.
    virtual bool visit(const std::vector<int64_t>& moments, const Measure& measure) = 0;
    const std::string& error() const { return error_; }

protected:
    std::string error_;
};

// The take held whole, or the windows kept around its candidates.
class WindowAccess final : public SampleAccess {
public:
    explicit WindowAccess(const SampleWindows& audio) : audio_(audio) {}
    bool visit(const std::vector<int64_t>& moments, const Measure& measure) override;

private:
    const SampleWindows& audio_;
};

// The take read through from its start once per batch: `replay` feeds every
// sample of the channel in order to the sink it is given, and says false
// (with a reason) when it cannot. A replay that gives another number of
// samples than the take had is an error too (the file changed meanwhile).
class ReplayAccess final : public SampleAccess {
public:
    using Sink = std::function<void(const float*, size_t)>;
    using Replay = std::function<bool(const Sink&, std::string& error)>;
    // `reach`: how far any measurement reads from its moment, either way.
    ReplayAccess(size_t count, int64_t reach, Replay replay);
    bool visit(const std::vector<int64_t>& moments, const Measure& measure) override;

private:
    size_t count_;
    int64_t reach_;  // the measurements' reach and a margin
    Replay replay_;
};
