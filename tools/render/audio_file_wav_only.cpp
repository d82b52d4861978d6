// Builds without libsndfile read WAV files only.
#include "tools/render/audio_file.h"

namespace render {

std::unique_ptr<AudioFileReader> openAudioFile(const std::string& path, std::string& error) {
    // openWavFile says what a folder, a device or a FIFO is before opening it.
    return openWavFile(path, error);
}

const char* audioFormatsSupported() { return "WAV (this build has no libsndfile)"; }

}  // namespace render
