// The refinement hook. This build carries no refinement: notes pass unchanged.
#include "tools/render/refine_stage.h"

namespace render {

bool refinementAvailable() { return false; }

void refineNotes(const NoteContext&, NoteList&) {}

}  // namespace render
