/*
 * Reads a whole file into a take by asking an open reader for one piece after another until it
 * returns 0.
 */
#include "tools/render/audio_file.h"

namespace render {

void AudioFileReader::prepare(Take& take, const std::string& name) const {
    take.name = name;
    take.sampleRate = sampleRate_;
    take.fileChannels = channels_;
    take.channel1.clear();
    take.channel2.clear();
}

namespace {

bool readWhole(std::unique_ptr<AudioFileReader> reader, const std::string& path, Take& take, std::string& error) {
    // A null reader means that opening failed, and the opener has already put the reason in
    // `error`.
    if (!reader) return false;
    reader->prepare(take, path);
    // The take grows with what the file really holds, not with its header's claim.
    constexpr int64_t kPiece = 1 << 16;
    const bool stereo = reader->channels() > 1;
    int64_t at = 0;
    for (;;) {
        // Each round makes room for a full piece past the data so far. With 100000 frames and full
        // reads, the size goes 65536, 131072, 165536 and is then cut to 100000.
        take.channel1.resize(static_cast<size_t>(at + kPiece));
        if (stereo) take.channel2.resize(static_cast<size_t>(at + kPiece));
        const int64_t got = reader->read(take.channel1.data() + at, stereo ? take.channel2.data() + at : nullptr,
                                         kPiece, error);
        // The take still has its unused tail here, so its samples count only when the result is
        // true.
        if (got < 0) return false;
        at += got;
        if (got == 0) break;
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
