/*
 * Builds the note list from the capture and passes the same list through the enabled stages, so
 * alignment works on whatever refinement leaves.
 */
#include "tools/render/pipeline.h"

#include "tools/render/notes_from_events.h"
#include "tools/render/onset_align.h"
#include "tools/render/refine_stage.h"

namespace render {

FeatureNeeds featureNeeds(const StageOptions& options, bool plot) {
    // These fill FeatureNeeds by position, so their order must follow its declaration.
    return {options.refine, options.align == AlignMode::Onset, plot};
}

NoteList runNoteStages(const NoteContext& context, const StageOptions& options) {
    NoteList notes = notesFromEvents(context.capture, context.hitNote, context.sideStickNote);
    if (options.refine) refineNotes(context, notes);
    if (options.align == AlignMode::Onset) {
        if (context.samples) alignOnsets(*context.samples, context.features.frames, context.take.sampleRate, notes);
        else alignOnsets(context.features.decisions, context.features.frames, context.take.sampleRate, notes);
    }
    return notes;
}

}  // namespace render
