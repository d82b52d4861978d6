#include "studio/gate_log.h"

#include <algorithm>

namespace {
constexpr int32_t kHighestLevel = 127;
}

void GateLog::change(int64_t time, bool closed, int32_t level) {
    if (count == kCapacity) {  // the oldest goes: what it said is no longer known
        head = (head + 1) % kCapacity;
        --count;
        knownFrom = ring[head].time;
    }
    ring[(head + count) % kCapacity] = {time, closed, closed ? level : 0};
    ++count;
}

GateLog::Reading GateLog::over(int64_t from, int64_t to) const {
    if (from < knownFrom) return {true, kHighestLevel};
    Reading r;  // open before the first change
    for (int i = 0; i < count; ++i) {
        const Change& c = ring[(head + i) % kCapacity];
        if (c.time > to) break;
        // A change at or before `from` is overtaken by a later one at or
        // before `from`; from `from` on each one counts.
        const bool later = i + 1 < count && ring[(head + i + 1) % kCapacity].time <= from;
        if (later) continue;
        if (c.closed) {
            r.closed = true;
            r.level = std::max(r.level, c.level);
        }
    }
    return r;
}
