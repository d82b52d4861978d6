// --plot: the waveform of the channel the plug-in read, in rows of ten seconds,
// with every note drawn on it: hits orange, side-sticks blue, the marker's
// height the note's velocity. Written as PNG.
#pragma once

#include <string>
#include <vector>

#include "tools/render/note.h"

namespace render {

struct PlotImage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // width * height * 3
};

PlotImage drawPlot(const std::vector<float>& audio, double sampleRate, const NoteList& notes);
// The picture as PNG bytes; false when it cannot be encoded.
bool encodePlot(const PlotImage& image, std::string& bytes);
bool writePlot(const std::string& path, const PlotImage& image, std::string& error);

}  // namespace render
