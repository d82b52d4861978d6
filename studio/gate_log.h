// Where the detector's crosstalk gate was closed lately, in the host's
// sample time: the changes it reported (Detector::setGateWatch), so that a
// stroke the refiner decides a look-ahead later can be held against the gate
// as it stood at the stroke. A fixed ring inside the effect: nothing
// allocates, nothing locks.
#pragma once

#include <cstdint>

class GateLog {
public:
    // The gate stands so from `time` on.
    void change(int64_t time, bool closed, int32_t level);

    struct Reading {
        bool closed = false;
        int32_t level = 0;  // the highest recorded level while closed
    };
    // The gate from `from` through `to`: closed at any of those samples, and
    // the highest level it held notes against there. Times older than the
    // ring remembers read as closed at the highest level.
    Reading over(int64_t from, int64_t to) const;

    // Far more changes than the gate makes within a look-ahead: it changes
    // with another instance's note, with MIDI thru and 80 ms after them.
    static constexpr int kCapacity = 256;

private:
    struct Change {
        int64_t time;
        bool closed;
        int32_t level;
    };
    Change ring[kCapacity] = {};
    int head = 0, count = 0;  // the oldest change kept, and how many
    int64_t knownFrom = INT64_MIN;  // the ring has forgotten what the gate did before this
};
