// Second stage: offline refinement of the plug-in's notes (the plug-in decides
// live, sample by sample; with the whole take at hand some decisions can be
// checked again). Runs before onset alignment, so it sees the plug-in's times.
#pragma once

#include "tools/render/pipeline.h"

namespace render {

// Changes, adds or removes notes. Keeps pluginOn/pluginOff of kept notes.
void refineNotes(const NoteContext& context, NoteList& notes);

}  // namespace render
