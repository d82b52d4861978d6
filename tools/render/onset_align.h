// Third stage: moves each note back from the plug-in's decision to the onset of
// its stroke in the audio (a live plug-in has to hear a few half-cycles before
// it can decide; an offline tool can look back).
//
// The rule, for a note decided at sample d. The search range reaches back
// searchMs from d, but never past the previous note's decision. (Most strokes
// are decided a few ms after they begin, so the search first tries the
// nearest quickMs and widens when that finds no onset or its floor is not
// clearly quiet, below 1/quickContrast of the loudest envelope in it: inside
// a long stroke a dip between two swells is not an onset.)
//   1. envelope e(n) = the largest |x| over the envelopeMs up to and including
//      n (long enough to bridge the zero crossings inside a stroke); only
//      windows lying wholly inside the search range count;
//   2. floor = the smallest e(n) in the range: the quiet just before the
//      stroke (noise, or what is left of the previous stroke's ringing);
//   3. rise level L = floor + margin, margin = the larger of
//      riseFraction x (e(d) - floor) and floorFactor - 1 times floor, but that
//      second term at most half the rise (e(d) - floor) / 2;
//   4. the rise starts at s0, the first sample after the last n <= d whose
//      envelope is still at or below L;
//   5. the onset is where that rise began: walk back from s0 while each step
//      still moves away from the floor (in the direction of x[s0]) by more
//      than slopeFactor times the largest step of the quiet window around the
//      floor, at most backMs; the onset is the sample the rise starts from.
// A note whose envelope at d is not floorFactor times the floor, or whose
// range has no quiet point, keeps the plug-in's time
// (Note::aligned stays false). The note-off moves with the note-on, so the
// note keeps its length.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/render/note.h"
#include "tools/render/refine/sample_access.h"
#include "tools/render/refine/sample_windows.h"

namespace render {

struct OnsetAlignSettings {
    double searchMs = 60.0;
    double quickMs = 20.0;
    float quickContrast = 8.0f;
    double envelopeMs = 4.0;
    float floorFactor = 2.0f;
    float riseFraction = 0.05f;
    float slopeFactor = 2.0f;
    double backMs = 1.0;
};

// Returns the onset sample for a stroke decided at `decision`, or -1 if none
// was found. `earliest` bounds the search (the previous note's decision + 1).
int64_t findOnset(const std::vector<float>& audio, double sampleRate, int64_t decision, int64_t earliest,
                  const OnsetAlignSettings& settings = {});

// Aligns every note in place (notes sorted by time).
void alignOnsets(const std::vector<float>& audio, double sampleRate, NoteList& notes,
                 const OnsetAlignSettings& settings = {});
// The same from a take of `size` samples of which only windows are kept:
// each must hold the searchMs up to its note's decision (see alignWindow).
void alignOnsets(const SampleWindows& audio, int64_t size, double sampleRate, NoteList& notes,
                 const OnsetAlignSettings& settings = {});
// The same with the samples from elsewhere (the take read again); when they
// cannot be had (audio.error()), the notes stay where they are.
void alignOnsets(SampleAccess& audio, int64_t size, double sampleRate, NoteList& notes,
                 const OnsetAlignSettings& settings = {});
// The samples [first, end) that the search for a stroke decided at
// `decision` reads; `decision` beyond the take reads up to its last sample.
void alignWindow(double sampleRate, int64_t decision, int64_t size, int64_t& first, int64_t& end,
                 const OnsetAlignSettings& settings = {});

}  // namespace render
