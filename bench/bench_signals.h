// The generated takes the processing benchmarks stream, at 44.1 kHz: digital
// silence, steady noise at about -50 dBFS, and dense strokes (sixteenths at
// 180 bpm of a decaying burst over that noise, hits and side-sticks).
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace bench_signals {

constexpr double kRate = 44100.0;

inline std::vector<float> noise(size_t n, float rms, uint32_t seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> gauss(0.0f, rms);
    std::vector<float> out(n);
    for (auto& v : out) v = gauss(rng);
    return out;
}

inline std::vector<float> steadyNoise(size_t n) { return noise(n, 0.00316f, 3); }  // -50 dBFS

// Noise underneath, a stroke every 83.3 ms. Even strokes are hits (negative,
// ringing at 180 Hz), odd ones side-sticks (positive, a short sharp first lobe,
// ringing at 700 Hz); levels cycle through soft to loud.
inline std::vector<float> denseStrokes(size_t n) {
    std::vector<float> take = noise(n, 0.00316f, 7);
    const size_t spacing = static_cast<size_t>(kRate * 60.0 / 180.0 / 4.0);
    for (size_t k = 0, at = 0; at + 4000 < take.size(); ++k, at += spacing) {
        const bool hit = k % 2 == 0;
        const double freq = hit ? 180.0 : 700.0;
        const double level = 0.15 + 0.2 * static_cast<double>(k % 4);
        const double decayPerSample = hit ? 1.0 / (0.012 * kRate) : 1.0 / (0.004 * kRate);
        for (size_t i = 0; i < 3000; ++i) {
            const double t = static_cast<double>(i);
            const double v = level * std::exp(-t * decayPerSample) * std::sin(2.0 * M_PI * freq * t / kRate);
            take[at + i] += static_cast<float>(hit ? -v : v);
        }
    }
    return take;
}

}  // namespace bench_signals
