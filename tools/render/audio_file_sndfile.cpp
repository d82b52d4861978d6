#include <sndfile.h>

#include <filesystem>
#include <vector>

#include "tools/render/audio_file.h"

namespace render {

bool readAudioFile(const std::string& path, Take& take, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        error = "no such file";
        return false;
    }
    if (std::filesystem::is_directory(path, ec)) {
        error = "is a folder, not an audio file";
        return false;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = std::string("cannot read it as audio: ") + sf_strerror(nullptr);
        return false;
    }
    if (info.frames <= 0 || info.channels <= 0) {
        sf_close(file);
        error = "empty take (no samples)";
        return false;
    }
    take.name = path;
    take.sampleRate = info.samplerate;
    take.fileChannels = info.channels;
    const size_t frames = static_cast<size_t>(info.frames);
    take.channel1.assign(frames, 0.0f);
    take.channel2.assign(info.channels > 1 ? frames : 0, 0.0f);

    constexpr sf_count_t kChunk = 8192;
    std::vector<float> buf(static_cast<size_t>(kChunk) * static_cast<size_t>(info.channels));
    size_t at = 0;
    while (at < frames) {
        const sf_count_t got = sf_readf_float(file, buf.data(), kChunk);
        if (got <= 0) break;
        for (sf_count_t i = 0; i < got && at < frames; ++i, ++at) {
            const float* frame = &buf[static_cast<size_t>(i) * static_cast<size_t>(info.channels)];
            take.channel1[at] = frame[0];
            if (info.channels > 1) take.channel2[at] = frame[1];
        }
    }
    const int status = sf_error(file);
    sf_close(file);
    if (at < frames && status != SF_ERR_NO_ERROR) {
        error = std::string("read error: ") + sf_error_number(status);
        return false;
    }
    // A truncated file reads as far as its data goes.
    take.channel1.resize(at);
    if (!take.channel2.empty()) take.channel2.resize(at);
    if (at == 0) {
        error = "empty take (no samples)";
        return false;
    }
    return true;
}

const char* audioFormatsSupported() { return "WAV, FLAC, AIFF, OGG (and the other formats of libsndfile)"; }

}  // namespace render
