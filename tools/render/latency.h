// A plug-in that looks ahead reports how far in its effect record
// (initialDelay) and sends everything that many samples late; a host moves
// the plug-in's output back by as much, so that each event sits where the
// plug-in means it. The renderer does the same with the events it records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/host/capture.h"

namespace render {

class LatencyCompensation {
public:
    // A negative report counts as none.
    explicit LatencyCompensation(int64_t latency) : latency_(latency > 0 ? latency : 0) {}
    int64_t latency() const { return latency_; }

    // The events recorded since the last call, moved back by the latency (an
    // event the plug-in sent sooner than that lands on sample 0).
    void moveBack(host::Capture& capture);

private:
    int64_t latency_;
    size_t moved_ = 0;
};

}  // namespace render
