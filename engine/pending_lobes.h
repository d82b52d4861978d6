// Half-cycles recorded by the quiet run of the sample loop and not yet moved
// into the detector's newest-first histories. On noise a zero crossing comes
// every few samples, and shifting the 20 lengths and 13 peaks at each one costs
// more than the rest of the crossing: the run appends the lobe here instead and
// moves the whole batch in before anything reads the histories.
#pragma once

#include <cstdint>

struct PendingLobes {
    static constexpr int kCapacity = 32;

    int32_t lengths[kCapacity];
    float peaks[kCapacity];
    int count = 0;  // oldest first

    bool full() const { return count == kCapacity; }

    void append(int32_t length, float peak) {
        lengths[count] = length;
        peaks[count] = peak;
        ++count;
    }

    // The histories as `count` shifts would leave them, each followed by its
    // entry: lengths[0] and peaks[1] the newest; peaks[0] (the running
    // half-cycle's) stays as it is. Filled from the oldest place down, so that
    // each older entry is read before anything is written over it.
    template <int NL, int NP>
    void moveInto(int32_t (&history)[NL], float (&peakHistory)[NP]) {
        const int p = count;
        if (p == 0) return;
        for (int k = NL - 1; k >= 0; --k) history[k] = k >= p ? history[k - p] : lengths[p - 1 - k];
        for (int k = NP - 1; k >= 1; --k) peakHistory[k] = k - 1 >= p ? peakHistory[k - p] : peaks[p - k];
        count = 0;
    }
};
