// Reading takes and writing them back. Takes are read through libsndfile where
// the build has it (WAV, FLAC, AIFF, OGG and more) and through the built-in WAV
// reader otherwise; the WAV reader and writer are always there.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>

#include "tools/render/take.h"

namespace render {

// An open audio file, read piece by piece in file order (so that rendering can
// start while the rest of the file is still being read).
class AudioFileReader {
public:
    virtual ~AudioFileReader() = default;
    double sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    // As the header says: a claim that may be far off (a damaged or crafted
    // file), for progress only; nothing is sized from it.
    int64_t frames() const { return frames_; }

    // Sets up the take's name, rate and channel count; its samples empty.
    void prepare(Take& take, const std::string& name) const;
    // Reads up to `count` frames: the first channel into c1, the second (or
    // zeros for a mono file) into c2 unless c2 is null. Returns how many were
    // read (0 at the end of the data) or -1 with a reason.
    virtual int64_t read(float* c1, float* c2, int64_t count, std::string& error) = 0;

protected:
    double sampleRate_ = 0.0;
    int channels_ = 0;
    int64_t frames_ = 0;
};

// Opens a take; fails with a reason for a missing, unreadable, unsupported or
// empty file.
std::unique_ptr<AudioFileReader> openAudioFile(const std::string& path, std::string& error);
// The built-in RIFF/WAVE reader: 8/16/24/32-bit PCM and 32/64-bit float.
std::unique_ptr<AudioFileReader> openWavFile(const std::string& path, std::string& error);
// The same reader on bytes from a stream holding `fileBytes` bytes in all.
std::unique_ptr<AudioFileReader> openWavStream(std::unique_ptr<std::istream> in, uintmax_t fileBytes,
                                               std::string& error);

// Whole files at once: the take gets the file's first two channels (the second
// stays empty for a mono file).
bool readAudioFile(const std::string& path, Take& take, std::string& error);
bool readWavFile(const std::string& path, Take& take, std::string& error);

// Writes 32-bit float WAV (mono, or stereo when channel2 is filled), replacing
// an existing file only once the new one is complete.
bool writeWavFile(const std::string& path, const Take& take, std::string& error);

// Which formats openAudioFile understands, for --help.
const char* audioFormatsSupported();

}  // namespace render
