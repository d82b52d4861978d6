// One note as the renderer's stages hand it along: where the plug-in put it,
// where it ends up in the written files, and which kind of stroke it stands for.
// All times are sample positions counted from the first sample of the take.
#pragma once

#include <cstdint>
#include <vector>

namespace render {

enum class StrokeClass : uint8_t {
    Hit,        // the plug-in's hit note
    SideStick,  // the plug-in's side-stick note
    Other,      // any other note (MIDI thru, or a plug-in whose notes we cannot tell apart)
};

struct Note {
    // As the plug-in handed it over (block start + deltaFrames). The plug-in
    // stamps an event made while processing sample k with k + 1, so the stroke
    // was decided at pluginOn - 1.
    int64_t pluginOn = 0;
    int64_t pluginOff = 0;
    // Where the note is written. Stages move these; pluginOn/pluginOff stay.
    int64_t on = 0;
    int64_t off = 0;
    uint8_t channel = 0;  // MIDI channel 0..15
    uint8_t note = 0;     // note number 0..127
    uint8_t velocity = 0; // 1..127
    StrokeClass kind = StrokeClass::Other;
    bool aligned = false; // onset alignment found the stroke's onset for it

    int64_t decisionSample() const { return pluginOn - 1; }
};

using NoteList = std::vector<Note>;

}  // namespace render
