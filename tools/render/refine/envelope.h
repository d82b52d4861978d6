// The take's envelope: the level (dB) of a few frequency bands in short
// frames, every hop. Frame k covers the samples up to hop k's end.
#pragma once

#include <cstdint>

#include "refine/bands.h"
#include "refine/biquad.h"
#include "refine/refine_constants.h"

#include <array>
#include <cstddef>
#include <vector>

struct BandEnvelopes {
    int hopSamples = 1;
    std::array<std::vector<float>, kNumBands> levelDb;
    std::array<float, kNumBands> noiseDb{};  // each band's noise floor

    size_t frames() const { return levelDb[0].size(); }
    float level(int band, size_t k) const { return levelDb[band][k]; }
    int64_t frameEndSample(size_t k) const { return static_cast<int64_t>((k + 1) * hopSamples); }
    // The frame whose hop holds this sample.
    size_t frameOf(int64_t sample) const { return sample <= 0 ? 0 : static_cast<size_t>(sample / hopSamples); }
};

BandEnvelopes computeEnvelopes(const float* audio, size_t count, double sampleRate, const RefineConstants& c);

// The same envelopes from a take that arrives in pieces: feed() the samples
// in order, then finish() (the noise floors need the whole take). The levels
// are the same, to the bit, however the take is cut.
class EnvelopeStream {
public:
    EnvelopeStream(double sampleRate, const RefineConstants& c);
    void feed(const float* audio, size_t count);
    const BandEnvelopes& levels() const { return env_; }  // the frames so far
    BandEnvelopes finish();

private:
    BandEnvelopes env_;
    double noisePercentile_ = 0.0;
    size_t window_ = 1;
    double rate_;
    RefineConstants c_;
    // The bands' filters between pieces (made afresh for each piece, so
    // that the compiler sees each one's coefficients as they are made).
    std::array<Biquad::State, 8> filters_{};
    std::array<double, 2> lastInputs_{};  // the take's last two samples, cleaned
    std::array<std::vector<double>, kNumBands> ring_;  // the energies of the hops inside the window
    std::array<double, kNumBands> sum_{};
    std::vector<float> pending_;  // the samples of the hop under way
    void runHops(const float* audio, size_t hops);
};
