/*
 * Keeps a percentile current by counting each level in a histogram and walking one bin index to
 * the wanted rank. prepare() must come first: without bins, add() ignores its input.
 */
#include "refine/level_percentile.h"

#include <algorithm>
#include <cmath>

void LevelPercentile::prepare(double share, Rank rank) {
    share_ = share;
    rank_ = rank;
    bins_.assign(static_cast<size_t>((kHighestDb - kLowestDb) / kStepDb) + 1, 0);
    clear();
}

void LevelPercentile::clear() {
    std::fill(bins_.begin(), bins_.end(), 0u);
    count_ = bin_ = below_ = 0;
}

size_t LevelPercentile::rankOf() const {
    // Needs count_ above 0. A share of 0.9 over five levels gives 3.6: rank 3 by floor, 4 by
    // nearest.
    const double r = share_ * static_cast<double>(count_ - 1);
    return rank_ == Rank::floor ? static_cast<size_t>(r) : static_cast<size_t>(std::lround(r));
}

void LevelPercentile::add(float db) {
    if (bins_.empty()) return;
    const float clamped = std::isnan(db) ? kLowestDb : std::clamp(db, kLowestDb, kHighestDb);
    const size_t b = std::min(bins_.size() - 1, static_cast<size_t>((clamped - kLowestDb) / kStepDb));
    ++bins_[b];
    ++count_;
    if (b < bin_) ++below_;
    // The walks restore below_ <= q < below_ + bins_[bin_].
    const size_t q = rankOf();
    while (below_ > q) below_ -= bins_[--bin_];
    while (below_ + bins_[bin_] <= q) below_ += bins_[bin_++];
}

float LevelPercentile::value(float none) const {
    if (count_ == 0) return none;
    return kLowestDb + (static_cast<float>(bin_) + 0.5f) * kStepDb;
}
