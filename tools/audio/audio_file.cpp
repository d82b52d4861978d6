/*
 * Loads whole sound files into memory and writes float WAV files, on top of the piecewise readers
 * and the WAV writer. Both read functions open a reader and hand it to readWhole, which pulls
 * pieces until the data ends. The openers put their reason into the same error string, and
 * isRegularFile is the check they make before opening.
 */
#include "tools/audio/audio_file.h"
#include "tools/audio/regular_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace audio {

namespace {

// A null reader means the open failed and error already holds the reason. Callers must go by the
// result, since a failed read can leave the buffers at their enlarged size.
bool readWhole(std::unique_ptr<AudioFileReader> reader, Sound& sound, std::string& error) {
    sound = {};
    if (!reader) return false;
    sound.sampleRate = reader->sampleRate();
    sound.fileChannels = reader->channels();
    // The sound grows with what the file really holds, not with its header's claim.
    constexpr int64_t kPiece = 1 << 16;
    const bool stereo = reader->channels() > 1;
    int64_t at = 0;
    for (;;) {
        sound.channel1.resize(static_cast<size_t>(at + kPiece));
        if (stereo) sound.channel2.resize(static_cast<size_t>(at + kPiece));
        const int64_t got = reader->read(sound.channel1.data() + at, stereo ? sound.channel2.data() + at : nullptr,
                                         kPiece, error);
        if (got < 0) return false;
        // A short piece is not the end; only 0 is. With the WAV reader, 100000 frames come as
        // 65536, 34464 and 0, and the buffers are then cut from 165536 back to 100000.
        at += got;
        if (got == 0) break;
    }
    // A truncated file reads as far as its data goes.
    sound.channel1.resize(static_cast<size_t>(at));
    if (!sound.channel2.empty()) sound.channel2.resize(static_cast<size_t>(at));
    if (at == 0) {
        error = "empty take (no samples)";
        return false;
    }
    return true;
}

}  // namespace

bool isRegularFile(const std::string& path, std::string& error) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) {
        error = "no such file";
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = std::filesystem::is_directory(status) ? "is a folder, not an audio file"
                                                      : "not a regular file (a device, FIFO or socket)";
        return false;
    }
    return true;
}

bool readAudioFile(const std::string& path, Sound& sound, std::string& error) {
    return readWhole(openAudioFile(path, error), sound, error);
}

bool readWavFile(const std::string& path, Sound& sound, std::string& error) {
    return readWhole(openWavFile(path, error), sound, error);
}

bool writeFloatWavFile(const std::string& path, const float* c1, const float* c2, size_t frames, uint32_t rate,
                       std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = std::string("cannot write: ") + std::strerror(errno);
        return false;
    }
    bool ok = true;
    // After one short write the rest are skipped, as ok stays false.
    writeFloatWav([&](const char* bytes, size_t size) { ok = ok && std::fwrite(bytes, 1, size, f) == size; }, c1, c2,
                  frames, rate);
    // Closing flushes what stdio still buffers, so a full disk may show only here.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) error = std::string("cannot write: ") + std::strerror(errno);
    return ok;
}

}  // namespace audio
