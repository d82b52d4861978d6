/*
 * Streams a take through the WAV writer into an AtomicFile, whose commit decides the result.
 */
#include "tools/render/take_file.h"

#include <cstdint>

#include "tools/render/atomic_file.h"

namespace render {

bool writeWavFile(const std::string& path, const Take& take, std::string& error) {
    AtomicFile file(path);
    if (!file.open(error)) return false;
    // Only channel1's length is passed, so a filled channel2 must hold as many samples.
    audio::writeFloatWav([&](const char* bytes, size_t size) { file.write(bytes, size); }, take.channel1.data(),
                         take.channel2.empty() ? nullptr : take.channel2.data(), take.channel1.size(),
                         static_cast<uint32_t>(take.sampleRate));
    return file.commit(error);
}

}  // namespace render
