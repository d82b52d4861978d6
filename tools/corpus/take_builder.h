// Turns a take plan into audio with its exact truth: one-shots of one kit at
// their velocity layers, GM kick and hi-hat bleed, a noise floor, and for a
// clipped take a hard limit at full scale.
#pragma once

#include "tools/corpus/gm_bleed.h"
#include "tools/corpus/one_shot.h"
#include "tools/corpus/patterns.h"
#include "tools/corpus/truth.h"

#include <vector>

struct KitSounds {
    std::vector<OneShot> snare;      // softest layer first
    std::vector<OneShot> sideStick;  // softest layer first
};

struct TakeSettings {
    int sampleRate = 44100;
    double gain = 0.5;          // peak of a full-strength hit
    double sideStickGain = 0.7; // side-sticks relative to hits
    double noiseRms = 1e-4;     // noise floor, full scale units
    double kickBleed = 0.1;     // peak of a full kick in the snare microphone
    double hatBleed = 0.04;
    bool clip = false;          // limit the take to +-1
};

struct BleedHit {
    long sample = 0;  // onset of the bleed drum's sound
    BleedDrum drum = BleedDrum::kick;
    double level = 0.0;
};

struct BuiltTake {
    std::vector<float> audio;
    std::vector<TruthStroke> truth;
    std::vector<BleedHit> bleed;  // not strokes of the snare: no note belongs to them
};

BuiltTake buildTake(const TakePlan& plan, const KitSounds& kit, const GmBleedSounds& bleed,
                    const TakeSettings& settings, CorpusRandom& rng);
