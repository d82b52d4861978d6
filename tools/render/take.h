// A recording held in memory: up to two channels of 32-bit float samples,
// with the name its messages give.
#pragma once

#include <string>

#include "tools/audio/audio_file.h"

namespace render {

// channel1 feeds the plug-in's input 1, channel2 its input 2 (empty means silence).
struct Take : audio::Sound {
    std::string name;  // file name, for messages
};

}  // namespace render
