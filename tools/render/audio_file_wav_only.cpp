// Builds without libsndfile read WAV files only.
#include <filesystem>

#include "tools/render/audio_file.h"

namespace render {

std::unique_ptr<AudioFileReader> openAudioFile(const std::string& path, std::string& error) {
    // Opening a folder fails differently on each system: say what it is.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "is a folder, not an audio file";
        return nullptr;
    }
    return openWavFile(path, error);
}

const char* audioFormatsSupported() { return "WAV (this build has no libsndfile)"; }

}  // namespace render
