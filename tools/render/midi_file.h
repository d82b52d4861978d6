// Standard MIDI File writer: one track (format 0) with the tempo, a 4/4 time
// signature, the take's name and every note-on and note-off.
#pragma once

#include <cstdint>
#include <string>

#include "tools/render/note.h"

namespace render {

struct MidiFileSettings {
    double tempoBpm = 120.0;
    int ticksPerQuarter = 0;  // 0: one tick per sample where that fits (see below)
};

// Samples per quarter note, so that every sample has its own tick (120 bpm at
// 44.1 kHz gives 22050), capped at the format's limit of 32767 ticks; at the
// cap a tick is still below 0.1 ms for any tempo above 19 bpm.
int automaticTicksPerQuarter(double sampleRate, double tempoBpm);

// The tempo as written: whole microseconds per quarter note.
uint32_t microsecondsPerQuarter(double tempoBpm);

// Tick of a sample position under the written tempo and resolution.
int64_t tickOfSample(int64_t sample, double sampleRate, uint32_t usPerQuarter, int ticksPerQuarter);

std::string midiFileBytes(const NoteList& notes, double sampleRate, const MidiFileSettings& settings,
                          const std::string& trackName);

}  // namespace render
