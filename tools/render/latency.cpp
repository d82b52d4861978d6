/*
 * Shifts newly captured events earlier by the latency; a kept index stops any moving twice.
 */
#include "tools/render/latency.h"

namespace render {

void LatencyCompensation::moveBack(host::Capture& capture) {
    for (; moved_ < capture.events.size(); ++moved_) {
        host::CapturedEvent& e = capture.events[moved_];
        e.sample = e.sample > latency_ ? e.sample - latency_ : 0;
    }
}

}  // namespace render
