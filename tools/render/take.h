// A recording held in memory: up to two channels of 32-bit float samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace render {

struct Take {
    std::string name;            // file name, for messages
    double sampleRate = 44100.0;
    int fileChannels = 1;        // channels in the file (only the first two are used)
    std::vector<float> channel1; // feeds the plug-in's input 1
    std::vector<float> channel2; // feeds input 2; empty means silence

    int64_t frames() const { return static_cast<int64_t>(channel1.size()); }
};

}  // namespace render
