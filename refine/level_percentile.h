// A running percentile of levels (dB) in a fixed histogram: the noise floor of
// a band over the frames so far, the loud strokes' level over the strokes so
// far. Adding a level moves the answer's bin by a few steps at most, so it
// costs next to nothing per frame; nothing allocates after set-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class LevelPercentile {
public:
    enum class Rank { floor, nearest };  // the rank share * (n - 1), cut or rounded

    void prepare(double share, Rank rank);  // allocates
    void clear();
    void add(float db);
    bool empty() const { return count_ == 0; }
    // The level at the rank (to within half a bin); `none` when empty.
    float value(float none) const;

private:
    static constexpr float kLowestDb = -220.0f, kHighestDb = 80.0f, kStepDb = 0.05f;
    size_t rankOf() const;
    std::vector<uint32_t> bins_;
    double share_ = 0.5;
    Rank rank_ = Rank::floor;
    size_t count_ = 0, bin_ = 0, below_ = 0;  // the rank's bin, and how many levels lie in the bins under it
};
