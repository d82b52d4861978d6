// Text outputs: the notes as CSV or JSON, and the raw event stream as CSV.
#pragma once

#include <string>
#include <vector>

#include "tools/host/capture.h"
#include "tools/render/note.h"

namespace render {

const char* className(StrokeClass kind);  // "hit", "side-stick", "other"

// time_s,sample,note,velocity,class,plugin_sample: one line per note.
std::string notesCsv(const NoteList& notes, double sampleRate);
std::string notesJson(const NoteList& notes, double sampleRate, const std::string& takeName);

// sample,status,data1,data2,offvel,reserved1: every MIDI event exactly as the
// plug-in handed it over, sample = block start + deltaFrames.
std::string eventsCsv(const host::Capture& capture);

// sample,index,name,value: every automation call, sample = start of its block.
std::string automationCsv(const host::Capture& capture, const std::vector<std::string>& names);

}  // namespace render
