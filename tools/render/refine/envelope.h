// The take's envelope: the level (dB) of a few frequency bands in short
// frames, every hop. Frame k covers the samples up to hop k's end.
#pragma once

#include "tools/render/refine/refine_constants.h"

#include <array>
#include <cstddef>
#include <vector>

enum EnvelopeBand { kKickBand, kLowBand, kMidBand, kHighBand, kHatBand, kNumBands };

struct BandEnvelopes {
    int hopSamples = 1;
    std::array<std::vector<float>, kNumBands> levelDb;
    std::array<float, kNumBands> noiseDb{};  // each band's noise floor

    size_t frames() const { return levelDb[0].size(); }
    long frameEndSample(size_t k) const { return static_cast<long>((k + 1) * hopSamples); }
    // The frame whose hop holds this sample.
    size_t frameOf(long sample) const { return sample <= 0 ? 0 : static_cast<size_t>(sample / hopSamples); }
};

BandEnvelopes computeEnvelopes(const float* audio, size_t count, double sampleRate, const RefineConstants& c);
