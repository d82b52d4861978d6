// Reading and writing mono sound files for the corpus tools (libsndfile).
#pragma once

#include <string>
#include <vector>

struct MonoSound {
    std::vector<float> samples;
    int sampleRate = 0;
};

// The first channel of any file libsndfile reads (WAV, FLAC, AIFF, OGG).
// Returns false and leaves `out` empty when the file cannot be read.
bool readFirstChannel(const std::string& path, MonoSound& out);

// A mono 32-bit float WAV file; false when it cannot be written.
bool writeMonoWav(const std::string& path, const std::vector<float>& samples, int sampleRate);

// Band-limited enough for one-shots: Catmull-Rom interpolation to a new rate.
std::vector<float> resampleCubic(const std::vector<float>& in, int fromRate, int toRate);
