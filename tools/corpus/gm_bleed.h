// Kick and hi-hat one-shots of the General MIDI sound font, rendered with
// fluidsynth, for the bleed of the rest of the kit into the snare microphone.
#pragma once

#include "tools/corpus/one_shot.h"

#include <string>

struct GmBleedSounds {
    OneShot kick;
    OneShot hiHat;
};

constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

struct GmDrumNote {
    int program = 0;  // the drum kit (0 standard, 8 room, 16 power, 32 jazz, ...)
    int note = 38;
    int velocity = 100;
};

// Renders one drum note of the sound font at `sampleRate` into a file under
// `workDir` (reused when present). False with a message when it fails.
bool renderGmDrum(const std::string& soundFont, const std::string& workDir, int sampleRate, const GmDrumNote& note,
                  OneShot& out, std::string& error);

// Renders both drums at `sampleRate` into files under `workDir` (reused when
// present). False with a message when fluidsynth or the sound font fails.
bool renderGmBleed(const std::string& soundFont, const std::string& workDir, int sampleRate,
                   GmBleedSounds& out, std::string& error);
