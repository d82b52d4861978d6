#include "refine/sound_split.h"

#include <algorithm>
#include <cmath>

void SoundSplit::prepare(size_t capacity) {
    sounds_.assign(capacity, {});
    groupA_.assign(capacity, {});
    groupB_.assign(capacity, {});
    scratchSounds_.assign(capacity, {});
    scratch_.assign(capacity, 0.0);
    clear();
}

void SoundSplit::add(const StrokeSound& k, const RefineConstants& c) {
    if (sounds_.empty() || onRingingHead(k, c) || k.brightnessHz <= 0.0) return;
    sounds_[(head_ + count_) % sounds_.size()] = soundOf(k, c);
    if (count_ < sounds_.size()) ++count_;
    else head_ = (head_ + 1) % sounds_.size();  // full: the oldest goes
}

bool SoundSplit::twoMeans(const Sound* from, size_t n, Sound& a, Sound& b, size_t& na, size_t& nb) {
    for (int round = 0; round < 8; ++round) {
        na = nb = 0;
        for (size_t i = 0; i < n; ++i) {
            const Sound& v = from[i];
            if (distance(v, a) <= distance(v, b)) groupA_[na++] = v;
            else groupB_[nb++] = v;
        }
        if (na == 0 || nb == 0) return false;
        a = median(groupA_.data(), na, scratch_.data());
        b = median(groupB_.data(), nb, scratch_.data());
    }
    return true;
}

// Most strokes are hits, so each number's median over the take is the hits'
// sound; the strokes far from it give the other group its first centre.
// Seeded so, the split is not drawn to a few odd strokes (a ghost note on a
// tail, a stroke heard too briefly), as seeds at the extremes would be.
TakeSounds SoundSplit::split(const RefineConstants& c) {
    TakeSounds t;
    const size_t n = count_;
    if (n == 0) return t;
    for (size_t i = 0; i < n; ++i) scratchSounds_[i] = at(i);
    Sound a = median(scratchSounds_.data(), n, scratch_.data());
    t.middle = a;
    // Until a second sound shows, the take has one (once it has enough strokes).
    t.oneSound = static_cast<double>(n) >= c.oneSoundLeast;
    size_t far = 0;
    for (size_t i = 0; i < n; ++i)
        if (distance(at(i), a) > c.splitApart) groupB_[far++] = at(i);
    if (static_cast<double>(far) < c.takeGroupLeast) return t;
    Sound b = median(groupB_.data(), far, scratch_.data());
    size_t na = 0, nb = 0;
    if (!twoMeans(scratchSounds_.data(), n, a, b, na, nb)) return t;
    if (static_cast<double>(std::min(na, nb)) < c.takeGroupLeast) return t;
    KitSounds& kit = t.majority;
    kit.hit = na >= nb ? a : b;
    kit.sideStick = na >= nb ? b : a;
    const bool apart = distance(a, b) > c.splitApart;
    const bool majority = static_cast<double>(std::max(na, nb)) >= c.splitMajority * static_cast<double>(std::min(na, nb));
    t.oneSound = t.oneSound && !apart;
    kit.known = apart && majority;
    t.likeSized = apart && !majority;
    return t;
}

// The loud and soft strokes of one sound differ in level, not in what the
// wires carry; a hit and a side-stick differ there most.
KitSounds SoundSplit::wireSplit(const RefineConstants& c) {
    KitSounds kit;
    std::vector<Sound>& heard = scratchSounds_;
    size_t n = 0;
    for (size_t i = 0; i < count_; ++i)
        if (!std::isnan(at(i)[3])) heard[n++] = at(i);
    if (n < 2) return kit;
    auto wires = [](const Sound& v) { return std::max(v[3], v[4]); };
    Sound a = heard[0], b = heard[0];
    for (size_t i = 0; i < n; ++i) {
        if (wires(heard[i]) < wires(a)) a = heard[i];
        if (wires(heard[i]) > wires(b)) b = heard[i];
    }
    size_t na = 0, nb = 0;
    if (!twoMeans(heard.data(), n, a, b, na, nb)) return kit;
    if (wires(a) > wires(b)) std::swap(a, b), std::swap(na, nb);
    if (static_cast<double>(std::min(na, nb)) < c.takeGroupLeast) return kit;
    const double wiresApart = std::max(b[3] - a[3], b[4] - a[4]) * c.kitSustainSpreadDb;
    kit.sideStick = a, kit.hit = b;
    const bool silent = a[3] * c.kitSustainSpreadDb < -c.takeStickMidFallDb && a[4] * c.kitSustainSpreadDb < -c.takeStickHighFallDb;
    kit.known = distance(a, b) > c.kitApart && wiresApart > c.takeWiresApartDb && silent;
    return kit;
}

void useTakeSounds(const TakeSounds& t, ClassContext& context) {
    context.majority = t.majority;
    context.majorityLikeSized = t.likeSized;
    context.oneSound = t.oneSound;
    context.takeMiddle = t.middle;
}
