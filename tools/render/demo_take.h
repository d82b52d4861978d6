// The built-in demo take: a synthetic snare recorded in a quiet room with mains
// hum, made of strokes at known times and levels. It opens with a calibration
// section (side-sticks only, while Auto Input learns the drum) and then plays a
// groove of hits, ghost notes and side-sticks.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/render/note.h"
#include "tools/render/take.h"

namespace render {

struct KnownStroke {
    int64_t onset = 0;  // first sample of the stroke
    StrokeClass kind = StrokeClass::Hit;
    float level = 0.0f; // the stroke's strength (its peak scales with it)
    bool calibration = false;
};

struct DemoTake {
    Take take;
    std::vector<KnownStroke> strokes;
    double calibrateSeconds = 0.0;  // Auto Input is on until here
};

struct DemoSettings {
    double sampleRate = 44100.0;
    double playSeconds = 0.0;  // length of the groove; 0 for the standard demo
    bool stereo = false;       // channel 2 carries a quiet copy (a second mic)
    uint32_t seed = 1;
};

DemoTake makeDemoTake(const DemoSettings& settings = {});

// The two stroke shapes, added into `out` from sample `at` (exposed for tests).
void addHit(std::vector<float>& out, int64_t at, float level, double sampleRate, uint32_t seed);
void addSideStick(std::vector<float>& out, int64_t at, float level, double sampleRate, double clickHz = 4000.0);

}  // namespace render
