// Hit or side-stick for every stroke of a take: the per-stroke decision
// (refine/stroke_class.h) with what the whole take tells, its wires and, where
// its strokes split in two by their sound, its own two sounds.
#pragma once

#include <cstdint>

#include "refine/refine_constants.h"
#include "refine/stroke_class.h"

#include <vector>

struct ClassSettings {
    bool sideStickOn = true;        // off: every stroke is a hit, as in the plug-in
    bool trustPluginClass = true;   // the plug-in's answer decides where the sound is ambiguous
    int64_t calibrationEnd = -1;       // strokes before this sample are the calibration section's, -1: none
};

// One answer per stroke of the take (in onset order): true for a side-stick.
std::vector<bool> classifyStrokes(const std::vector<StrokeSound>& strokes, const ClassSettings& s,
                                  const RefineConstants& c);
