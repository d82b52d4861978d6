// The take's own two sounds, from its strokes split in two by their sound:
// by what the wires carry where they are on, and for a drum whose wires tell
// nothing by the group that holds most of the strokes, the hits (a drummer
// plays the head far more often than the rim). Fed stroke by stroke, so that
// a stream can ask after every stroke what the strokes so far tell and the
// offline refinement what the whole take tells.
#pragma once

#include "refine/refine_constants.h"
#include "refine/stroke_class.h"

#include <cstddef>
#include <vector>

struct TakeSounds {
    // The two sounds, hits the larger group; known when both groups hold
    // enough strokes, lie clearly apart and the larger is clearly larger.
    KitSounds majority;
    // Two sounds, but groups of a like size: the size tells nothing.
    bool likeSized = false;
    // Enough strokes, and no second sound among them: the take plays one
    // sound, `middle` (each number's median).
    bool oneSound = false;
    Sound middle{};
};

class SoundSplit {
public:
    // Allocates: room for the latest `capacity` strokes' sounds.
    explicit SoundSplit(size_t capacity = 0) { prepare(capacity); }
    void prepare(size_t capacity);
    void clear() { count_ = head_ = 0; }

    // A stroke that tells the kit's sounds (not one on a ringing head, and
    // with an attack of its own).
    void add(const StrokeSound& k, const RefineConstants& c);
    size_t size() const { return count_; }

    // What the strokes so far tell of the take's sounds. Allocates nothing.
    TakeSounds split(const RefineConstants& c);
    // For a take whose wires are on: the strokes heard long enough split by
    // what their wires carry, the group whose wires carry more the hits;
    // known when the groups differ that much there and the side-sticks'
    // group leaves the wires silent. Allocates nothing.
    KitSounds wireSplit(const RefineConstants& c);

private:
    std::vector<Sound> sounds_, groupA_, groupB_, scratchSounds_;
    std::vector<double> scratch_;
    size_t count_ = 0, head_ = 0;

    const Sound& at(size_t i) const { return sounds_[(head_ + i) % sounds_.size()]; }
    // Each sound to the nearer of two centres, the centres the medians of
    // their groups, a few rounds; false when a group empties.
    bool twoMeans(const Sound* from, size_t n, Sound& a, Sound& b, size_t& na, size_t& nb);
};

// What the take's sounds tell the class: the majority's two sounds, the one
// sound where there is only one.
void useTakeSounds(const TakeSounds& t, ClassContext& context);
