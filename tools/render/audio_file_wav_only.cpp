// Builds without libsndfile read WAV files only.
#include "tools/render/audio_file.h"

namespace render {

bool readAudioFile(const std::string& path, Take& take, std::string& error) { return readWavFile(path, take, error); }

const char* audioFormatsSupported() { return "WAV (this build has no libsndfile)"; }

}  // namespace render
