// Half-cycles recorded by the quiet run of the sample loop and not yet moved
// into the detector's newest-first histories. On noise a zero crossing comes
// every few samples, and shifting the 20 lengths and 13 peaks at each one costs
// more than the rest of the crossing: the run appends the lobe here instead and
// moves the whole batch in before anything reads the histories.
#pragma once

#include <cstdint>
#include <cstring>

struct PendingLobes {
    static constexpr int kCapacity = 32;

    // Zeroed when made, so that moveIntoByCopies reads only values (a place
    // at or past `count` holds zero or an older record).
    int32_t lengths[kCapacity] = {};
    float peaks[kCapacity] = {};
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
    // each older entry is read before anything is written over it. The short
    // form, for the loops that move the batch at a crossing: it leaves them
    // their registers.
    template <int NL, int NP>
    void moveInto(int32_t (&history)[NL], float (&peakHistory)[NP]) {
        const int p = count;
        if (p == 0) return;
        for (int k = NL - 1; k >= 0; --k) history[k] = k >= p ? history[k - p] : lengths[p - 1 - k];
        for (int k = NP - 1; k >= 1; --k) peakHistory[k] = k - 1 >= p ? peakHistory[k - p] : peaks[p - k];
        count = 0;
    }

    // The same move in a few copies of fixed size whatever the count, without
    // a branch per place, for a caller outside those loops (the quiet run's
    // write-back at each of its ends): the whole batch newest first, followed
    // by the histories, is what they become from its count-th last place on.
    template <int NL, int NP>
    [[gnu::always_inline]] void moveIntoByCopies(int32_t (&history)[NL], float (&peakHistory)[NP]) {
        const int p = count;
        if (p == 0) return;
        int32_t newLengths[kCapacity + NL];
        float newPeaks[kCapacity + NP - 1];
#pragma GCC unroll 8
        for (int k = 0; k < kCapacity; ++k) {
            newLengths[k] = lengths[kCapacity - 1 - k];
            newPeaks[k] = peaks[kCapacity - 1 - k];
        }
        std::memcpy(newLengths + kCapacity, history, sizeof history);
        std::memcpy(newPeaks + kCapacity, peakHistory + 1, sizeof(float) * (NP - 1));
        std::memcpy(history, newLengths + kCapacity - p, sizeof history);
        std::memcpy(peakHistory + 1, newPeaks + kCapacity - p, sizeof(float) * (NP - 1));
        count = 0;
    }
};
