// The note stages between the plug-in's raw events and the written files:
//
//   capture (host) -> notesFromEvents -> refineNotes -> alignOnsets -> outputs
//
// Each stage lives in its own file and works on a NoteList in place; a stage
// reads the take and the capture through NoteContext and never talks to the
// plug-in. The raw event stream (--events) is written from the capture, so no
// stage changes what the plug-in said.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/host/capture.h"
#include "tools/render/note.h"
#include "tools/render/take.h"
#include "tools/render/take_features.h"

namespace render {

struct NoteContext {
    const Take& take;
    const host::Capture& capture;
    const TakeFeatures& features;           // of the input channel the plug-in listened to
    int hitNote = -1;                       // the plug-in's note numbers, -1 when unknown
    int sideStickNote = -1;
    // The plug-in's parameter values (getParameter, by index) at the end of the
    // take, when the plug-in is Tamborix; empty otherwise.
    std::vector<float> parameters{};
    // Where --calibrate switched Auto Input off (sample), -1 without it: the
    // take's strokes before it are the calibration section's.
    int64_t calibrationEnd = -1;
};

enum class AlignMode { Onset, None };

struct StageOptions {
    bool refine = true;                // --refine on|off
    AlignMode align = AlignMode::Onset; // --align onset|none
};

// What the stages will read of the channel.
FeatureNeeds featureNeeds(const StageOptions& options, bool plot);

// Runs the stages in order and returns the notes to write.
NoteList runNoteStages(const NoteContext& context, const StageOptions& options);

}  // namespace render
