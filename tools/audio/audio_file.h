// Reading and writing sound files, for the renderer and the corpus tools.
// Files are read through libsndfile where the build has it (WAV, FLAC, AIFF,
// OGG and more) and through the built-in WAV reader otherwise; the WAV reader
// and writer are always there. Nothing is ever sized from what a file's
// header claims: a file is read in pieces as its data arrives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace audio {

// A sound held in memory: its first two channels as 32-bit floats.
struct Sound {
    double sampleRate = 44100.0;
    int fileChannels = 1;         // channels in the file (only the first two are kept)
    std::vector<float> channel1;
    std::vector<float> channel2;  // empty for a mono file

    int64_t frames() const { return static_cast<int64_t>(channel1.size()); }
};

// An open sound file, read piece by piece in file order (so that work can
// start while the rest of the file is still being read).
class AudioFileReader {
public:
    virtual ~AudioFileReader() = default;
    double sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    // As the header says: a claim that may be far off (a damaged or crafted
    // file), for progress only; nothing is sized from it.
    int64_t frames() const { return frames_; }

    // Reads up to `count` frames: the first channel into c1, the second (or
    // zeros for a mono file) into c2 unless c2 is null. Returns how many were
    // read (0 at the end of the data) or -1 with a reason.
    virtual int64_t read(float* c1, float* c2, int64_t count, std::string& error) = 0;

protected:
    double sampleRate_ = 0.0;
    int channels_ = 0;
    int64_t frames_ = 0;
};

// Opens a sound file; fails with a reason for a missing, unreadable,
// unsupported or empty file, and for anything but a regular file (a FIFO
// would block the open).
std::unique_ptr<AudioFileReader> openAudioFile(const std::string& path, std::string& error);
// The built-in RIFF/WAVE reader: 8/16/24/32-bit PCM and 32/64-bit float.
std::unique_ptr<AudioFileReader> openWavFile(const std::string& path, std::string& error);
// The same reader on bytes from a stream holding `fileBytes` bytes in all.
std::unique_ptr<AudioFileReader> openWavStream(std::unique_ptr<std::istream> in, uintmax_t fileBytes,
                                               std::string& error);

// Whole files at once, through openAudioFile or the built-in WAV reader.
bool readAudioFile(const std::string& path, Sound& sound, std::string& error);
bool readWavFile(const std::string& path, Sound& sound, std::string& error);

// 32-bit float WAV of one channel, or two when c2 is given: the bytes handed
// to `out` in order, a piece at a time.
using ByteSink = std::function<void(const char* bytes, size_t size)>;
void writeFloatWav(const ByteSink& out, const float* c1, const float* c2, size_t frames, uint32_t sampleRate);
// The same into a file (created or truncated).
bool writeFloatWavFile(const std::string& path, const float* c1, const float* c2, size_t frames,
                       uint32_t sampleRate, std::string& error);

}  // namespace audio
