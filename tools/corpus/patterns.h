// What the drummer plays in a corpus take, before any sound: stroke times,
// classes and strengths (0..1), plus the kick and hi-hat of the rest of the
// kit that bleed into the snare microphone.
#pragma once

#include "tools/corpus/random.h"
#include "tools/corpus/truth.h"

#include <vector>

struct PlannedStroke {
    double time = 0.0;      // seconds
    StrokeClass cls = StrokeClass::hit;
    double strength = 0.0;  // 0..1, picks the velocity layer and the gain
};

enum class BleedDrum { kick, hiHat };

struct PlannedBleed {
    double time = 0.0;
    BleedDrum drum = BleedDrum::kick;
    double strength = 0.0;
};

struct TakePlan {
    std::vector<PlannedStroke> strokes;
    std::vector<PlannedBleed> bleed;
    double length = 0.0;          // seconds
    double calibrationEnd = 0.0;  // seconds of the calibration section, 0 when none
};

// A take of about `seconds` made of styled sections (grooves with accents and
// ghost notes, cross-stick grooves, flams, fast rolls, dynamic sweeps, mixed
// strokes). With `calibration`, the take begins with side-sticks and a few
// hits, the way a drummer teaches the plug-in a drum.
TakePlan planTake(CorpusRandom& rng, double seconds, bool calibration);

// A take of fast passages only: sixteenths at 150 to 180 bpm with accents
// among ghost notes and flams of 15 to 40 ms.
TakePlan planFastTake(CorpusRandom& rng, double seconds);
