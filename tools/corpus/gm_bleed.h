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

// Renders both drums at `sampleRate` into files under `workDir` (reused when
// present). False with a message when fluidsynth or the sound font fails.
bool renderGmBleed(const std::string& soundFont, const std::string& workDir, int sampleRate,
                   GmBleedSounds& out, std::string& error);
