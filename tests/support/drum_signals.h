// Test signals of drum strokes and readers of what the engine sent: a stroke is
// a train of half-sine lobes of alternating sign, each with its own length and
// peak, so that a test knows every lobe length and the peak the engine will see.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "support/fake_host.h"

struct Lobe {
    int32_t length;  // samples
    float peak;      // magnitude
};

// Appends the lobes, the first with the given sign. The first lobe's top is two
// equal samples, so the sample after it is a turning point at the full peak.
inline void appendStroke(std::vector<float>& out, const std::vector<Lobe>& lobes, float sign) {
    constexpr double kPi = 3.14159265358979323846;
    for (size_t k = 0; k < lobes.size(); ++k) {
        const Lobe& lobe = lobes[k];
        const float lobeSign = (k % 2 == 0) ? sign : -sign;
        const size_t begin = out.size();
        for (int32_t i = 0; i < lobe.length; ++i) {
            const double shape = std::sin(kPi * (i + 0.5) / lobe.length);
            out.push_back(lobeSign * static_cast<float>(lobe.peak * shape));
        }
        if (k == 0 && lobe.length >= 4) {
            const size_t top = begin + static_cast<size_t>(lobe.length / 2);
            out[top - 1] = out[top] = lobeSign * lobe.peak;
        }
    }
}

// A ringing stroke: the first lobe as given, then `count` lobes of `length`
// whose peaks decay by `ratio` per lobe from `first` x ratio.
inline std::vector<Lobe> ringing(Lobe first, int32_t length, float ratio, int count) {
    std::vector<Lobe> lobes{first};
    float peak = first.peak;
    for (int i = 0; i < count; ++i) {
        peak *= ratio;
        lobes.push_back({length, peak});
    }
    return lobes;
}

inline void appendSilence(std::vector<float>& out, size_t n) { out.insert(out.end(), n, 0.0f); }

// Steady noise: a sine-shaped hum of fixed amplitude with a little random jitter
// of the peaks (half-cycles of `length` samples), which is what Auto Input
// hears as steady background.
inline void appendSteadyNoise(std::vector<float>& out, size_t n, float amplitude, uint32_t seed = 1) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> jitter(0.9f, 1.0f);
    constexpr int32_t kLength = 11;
    float sign = 1.0f;
    while (n > 0) {
        const float peak = amplitude * jitter(rng);
        for (int32_t i = 0; i < kLength && n > 0; ++i, --n)
            out.push_back(sign * peak * static_cast<float>(std::sin(3.14159265358979 * (i + 0.5) / kLength)));
        sign = -sign;
    }
}

// A note-on as the host received it.
struct SentNote {
    int note;
    int velocity;
    int extra;  // note-off velocity byte (diagnostic data)
    int64_t time;
};

inline std::vector<SentNote> sentNotes(const FakeHost& host) {
    std::vector<SentNote> out;
    for (const auto& e : host.events()) {
        const auto status = static_cast<unsigned char>(e.midi.midiData[0]);
        if ((status & 0xF0) != 0x90) continue;
        out.push_back({static_cast<unsigned char>(e.midi.midiData[1]), static_cast<unsigned char>(e.midi.midiData[2]),
                       static_cast<unsigned char>(e.midi.noteOffVelocity), e.sample});
    }
    return out;
}

// Trigger notes only (diagnostic codes are notes below 24 in these tests).
inline std::vector<SentNote> triggerNotes(const FakeHost& host, int hitNote = 38, int ssNote = 37) {
    std::vector<SentNote> out;
    for (const auto& n : sentNotes(host))
        if (n.note == hitNote || n.note == ssNote) out.push_back(n);
    return out;
}

inline std::vector<int> codes(const std::vector<SentNote>& notes) {
    std::vector<int> out;
    for (const auto& n : notes) out.push_back(n.note);
    return out;
}
