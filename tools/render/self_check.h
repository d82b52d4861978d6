// How well a render matches a take's known strokes: the demo's self-check.
#pragma once

#include <string>
#include <vector>

#include "tools/render/demo_take.h"
#include "tools/render/note.h"

namespace render {

struct OffsetStats {
    int count = 0;
    double medianMs = 0.0;  // of |note-on - onset|
    double p95Ms = 0.0;
};

struct SelfCheck {
    int strokes = 0, matched = 0, missed = 0, extra = 0;
    int classRight = 0;
    int hitsRight = 0, hits = 0, sideSticksRight = 0, sideSticks = 0;  // per true class, of matched
    int orderedPairs = 0, pairs = 0;  // same-class pairs whose velocities follow the levels
    OffsetStats plugin;   // the plug-in's own note-on times
    OffsetStats aligned;  // the written times
};

// Matches notes (hits and side-sticks only) with strokes: each stroke takes the
// nearest unmatched note written within [onset - 10 ms, onset + window]. The
// plug-in's own offsets count the notes the plug-in sent (not those the
// refinement added).
SelfCheck checkAgainstStrokes(const NoteList& notes, const std::vector<KnownStroke>& strokes, double sampleRate,
                              double windowMs = 60.0);

std::string describe(const SelfCheck& check, bool aligned = true);

OffsetStats offsetStats(std::vector<double> offsetsMs);

}  // namespace render
