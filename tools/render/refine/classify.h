// Hit or side-stick: the class of each stroke the refinement keeps or adds,
// from its sound (the attack, and what the wires do after it), compared with
// the kit's own sounds where the take tells them (a calibration section, or a
// real split of the take's strokes), with the plug-in's answer where the
// sound leaves it open.
#pragma once

#include "tools/render/refine/envelope.h"
#include "tools/render/refine/features.h"
#include "tools/render/refine/refine_constants.h"

#include <array>
#include <cstddef>
#include <vector>

// What the class is decided from, for one stroke.
struct StrokeSound {
    long onset = 0;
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

struct ClassSettings {
    bool sideStickOn = true;        // off: every stroke is a hit, as in the plug-in
    bool trustPluginClass = true;   // the plug-in's answer decides where the sound is ambiguous
    long calibrationEnd = -1;       // strokes before this sample are the calibration section's, -1: none
};

// One answer per stroke of the take (in onset order): true for a side-stick.
std::vector<bool> classifyStrokes(const std::vector<StrokeSound>& strokes, const ClassSettings& s,
                                  const RefineConstants& c);
