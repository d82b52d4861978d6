// Builds without libsndfile read WAV files only.
#include "tools/audio/audio_file.h"

namespace audio {

std::unique_ptr<AudioFileReader> openAudioFile(const std::string& path, std::string& error) {
    // openWavFile says what a folder, a device or a FIFO is before opening it.
    return openWavFile(path, error);
}

}  // namespace audio
