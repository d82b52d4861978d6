// Writing a take (the demo, the benchmark takes) as a 32-bit float WAV file,
// mono or stereo when channel2 is filled, replacing an existing file only
// once the new one is complete.
#pragma once

#include <string>

#include "tools/render/take.h"

namespace render {

bool writeWavFile(const std::string& path, const Take& take, std::string& error);

}  // namespace render
