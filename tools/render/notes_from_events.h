// First stage: pairs the plug-in's note-on and note-off events into notes and
// sorts them into hits, side-sticks and others by note number.
#pragma once

#include "tools/host/capture.h"
#include "tools/render/note.h"

namespace render {

// Passed-through MIDI input (reserved1 == 99) is left out. A note-on without a
// matching note-off ends at the last event's time.
NoteList notesFromEvents(const host::Capture& capture, int hitNote, int sideStickNote);

}  // namespace render
