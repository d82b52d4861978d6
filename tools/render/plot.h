// --plot: the waveform of the channel the plug-in read, in rows of ten seconds,
// with every note drawn on it: hits orange, side-sticks blue, the marker's
// height the note's velocity. Written as PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/render/note.h"

namespace render {

struct PlotImage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // width * height * 3
};

// The waveform as the plot draws it, gathered while the take streams past:
// the lowest and highest sample (against 0) of each pixel column of the
// picture, and the take's peak magnitude.
class WaveEnvelope {
public:
    explicit WaveEnvelope(double sampleRate);
    void feed(const float* audio, size_t count);

    int64_t frames() const { return frames_; }
    float peak() const { return peak_; }
    size_t columns() const { return lo_.size(); }
    float lowest(size_t column) const { return lo_[column]; }
    float highest(size_t column) const { return hi_[column]; }

private:
    int64_t columnBegin(size_t column) const;
    double samplesPerPixel_;
    int64_t frames_ = 0, nextColumnAt_ = 0;
    float peak_ = 0.0f;
    std::vector<float> lo_, hi_;
};

PlotImage drawPlot(const WaveEnvelope& wave, double sampleRate, const NoteList& notes);
PlotImage drawPlot(const std::vector<float>& audio, double sampleRate, const NoteList& notes);
// The picture as PNG bytes; false when it cannot be encoded.
bool encodePlot(const PlotImage& image, std::string& bytes);
bool writePlot(const std::string& path, const PlotImage& image, std::string& error);

}  // namespace render
