#include "tools/render/audio_file.h"

namespace render {

void AudioFileReader::prepare(Take& take, const std::string& name, bool fill) const {
    take.name = name;
    take.sampleRate = sampleRate_;
    take.fileChannels = channels_;
    take.channel1.clear();
    take.channel2.clear();
    take.channel1.reserve(static_cast<size_t>(frames_));
    if (channels_ > 1) take.channel2.reserve(static_cast<size_t>(frames_));
    if (!fill) return;
    take.channel1.resize(static_cast<size_t>(frames_), 0.0f);
    if (channels_ > 1) take.channel2.resize(static_cast<size_t>(frames_), 0.0f);
}

namespace {

bool readWhole(std::unique_ptr<AudioFileReader> reader, const std::string& path, Take& take, std::string& error) {
    if (!reader) return false;
    reader->prepare(take, path);
    int64_t at = 0;
    while (at < reader->frames()) {
        const int64_t got = reader->read(take, at, reader->frames() - at, error);
        if (got < 0) return false;
        if (got == 0) break;
        at += got;
    }
    // A truncated file reads as far as its data goes.
    take.channel1.resize(static_cast<size_t>(at));
    if (!take.channel2.empty()) take.channel2.resize(static_cast<size_t>(at));
    if (at == 0) {
        error = "empty take (no samples)";
        return false;
    }
    return true;
}

}  // namespace

bool readAudioFile(const std::string& path, Take& take, std::string& error) {
    return readWhole(openAudioFile(path, error), path, take, error);
}

bool readWavFile(const std::string& path, Take& take, std::string& error) {
    return readWhole(openWavFile(path, error), path, take, error);
}

}  // namespace render
