// What the refinement is told besides the audio: the plug-in's notes and its
// settings for the notes it sends.
#pragma once

#include <cstdint>

struct PluginNote {
    int64_t sample = 0;      // where the plug-in sent it
    bool sideStick = false;  // sent on the side-stick note
    int velocity = 0;
};

// One class's velocity settings, as the plug-in holds them.
struct VelocityMapping {
    int min = 1, max = 127;
    float curve = 0.5f;
};

struct RefineSettings {
    VelocityMapping hit, sideStick;
    float inputGain = 1.0f;  // the level of a hit is the input times this
    float ssGain = 1.0f;     // the level of a side-stick is the input times this
    bool sideStickOn = true; // off: every stroke is a hit, as in the plug-in
    bool trustPluginClass = true;  // the plug-in's hit/side-stick answer decides where the sound is ambiguous
    // The end (sample) of a calibration section at the take's start, -1 when
    // there is none: its strokes are side-sticks, soft to hard, and a few hits.
    // kSectionOpen: a section may be going on whose end nobody knows yet (a
    // live plug-in's Auto Input still on, as all through the factory program).
    static constexpr int64_t kSectionOpen = INT64_MAX;
    int64_t calibrationEnd = -1;
};

// A stroke's velocity from its peak in the input, through the plug-in's own
// mapping for its class.
int strokeVelocity(float level, bool sideStick, const RefineSettings& s);

// The settings the plug-in's parameters give (normalised values, indexed as
// the plug-in indexes them), mapped as the plug-in maps them. Fewer than the
// plug-in's parameters: not Tamborix, the defaults above.
RefineSettings settingsFromParameters(const float* values, int count);
