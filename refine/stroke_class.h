// Hit or side-stick for one stroke, from its sound (the attack, and what the
// wires do after it), compared with the kit's own sounds where they are
// known, with the plug-in's answer where the sound leaves it open. What the
// take as a whole tells (whether its wires are on, its own two sounds) comes
// in as a context, gathered over the whole take offline or over the strokes
// so far in a stream.
#pragma once

#include <cstdint>

#include "refine/bands.h"
#include "refine/refine_constants.h"

#include <array>
#include <cstddef>

// What the class is decided from, for one stroke.
struct StrokeSound {
    int64_t onset = 0;
    double brightnessHz = 0.0;  // the attack's mean frequency, 0 when unknown
    double lowShare = 0.0;      // the low band's share of the energy the attack added in the snare bands
    float lowRiseDb = 0.0f;     // how far the low band rose over its level before the attack
    StrokeSustain sustain;      // how its sound carries on after the attack
    int pluginNote = -1;        // the plug-in's note for it, -1 for an added stroke
    bool pluginSaidSideStick = false;
};

// How much of the energy the attack added in the snare bands lies in the low
// band: a head hit sounds the drum's head there, a side-stick mostly clicks above.
double lowBandShare(const std::array<double, kNumBands>& bandAdded);

// A stroke's sound as a few numbers, each scaled by how far one sound's
// strokes spread from soft to hard; a missing one is NaN.
constexpr int kSoundFeatures = 5;
using Sound = std::array<double, kSoundFeatures>;

Sound soundOf(const StrokeSound& k, const RefineConstants& c);
// Mean distance over the numbers both sounds have; NaN when they share none.
double distance(const Sound& a, const Sound& b);
// Each number's median over a group of sounds; `scratch` holds n values.
Sound median(const Sound* group, size_t n, double* scratch);

// A stroke that cannot rise above a head still ringing from a stroke moments
// ago: a head hit in a fast run. Such strokes tell nothing of the kit's sounds.
bool onRingingHead(const StrokeSound& k, const RefineConstants& c);

struct KitSounds {
    bool known = false;
    Sound sideStick{}, hit{};
};

// The kit's own sounds, from the strokes of a calibration section at the
// take's start (side-sticks soft to hard, and a few hits). `sounds` holds
// room for n sounds, `scratch` for n values.
KitSounds kitSounds(const StrokeSound* strokes, size_t n, int64_t calibrationEnd, const RefineConstants& c, Sound* sounds,
                    Sound* hits, double* scratch);

// A stroke of a calibration section that is still going on, against the
// section's strokes so far (itself among them): the section opens with its
// side-sticks, so a stroke is one of them unless, once the section holds
// enough strokes, it sounds far from most of them (one of the hits that close
// it). `sounds` holds room for n sounds, `scratch` for n values.
bool sideStickInSection(const StrokeSound& k, const StrokeSound* section, size_t n, const RefineConstants& c,
                        Sound* sounds, double* scratch);

// What the take's strokes tell about its drum: counted stroke by stroke.
class TakeWires {
public:
    void add(const StrokeSound& k, const RefineConstants& c);
    // A stroke of a calibration section: mostly side-sticks, which leave the
    // wires silent because they are side-sticks, so its silence says nothing
    // of the wires; its hits' buzz and its knocks do tell of the drum.
    void addFromSection(const StrokeSound& k, const RefineConstants& c);
    // The take's wires are on: some of its strokes leave them buzzing.
    bool wiresOn(const RefineConstants& c) const;
    // ...and its side-sticks are dark knocks: a bright attack is a hit under something bright.
    bool darkSideSticks(const RefineConstants& c) const;
    // The take's wires are off (or too quiet to tell anything): enough of its
    // strokes were heard long enough, and too few of them left the wires buzzing.
    bool wiresOff(const RefineConstants& c) const;

private:
    int64_t buzzing_ = 0, knocks_ = 0, heard_ = 0;
};

struct ClassContext {
    bool sideStickOn = true;       // off: every stroke is a hit, as in the plug-in
    bool trustPluginClass = true;  // the plug-in's answer decides where the sound is ambiguous
    bool wiresOn = false, darkSideSticks = false, wiresOff = false;
    KitSounds kit;   // from a calibration section
    KitSounds take;  // the take's own two sounds, where they split
    // The take's strokes split by their sound, the larger group the hits
    // (sound_split.h): read where the wires tell nothing, or where the two
    // groups' wires differ.
    KitSounds majority;
    bool majorityLikeSized = false;  // two sounds, but groups of a like size: the size tells nothing
    // The take plays one sound (`takeMiddle`), and the class most of its
    // strokes' attacks give.
    bool oneSound = false, oneSoundSideStick = false;
    Sound takeMiddle{};
};

// The attacks' votes over a take's strokes: the class each stroke's attack
// alone gives (its brightness, low share and the high band after it, with the
// plug-in's answer where that is open), and what most of them say.
class AttackVotes {
public:
    void add(const StrokeSound& k, bool trustPlugin, const RefineConstants& c);
    bool mostSideSticks() const { return sideSticks_ > hits_; }

private:
    long sideSticks_ = 0, hits_ = 0;
};

// True for a side-stick.
bool classifyStroke(const StrokeSound& k, const ClassContext& context, const RefineConstants& c);
