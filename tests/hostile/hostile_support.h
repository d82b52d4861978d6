// Shared pieces of the hostile-input tests: the awkward values hosts send, a
// drum-like test signal and the check that every event the plug-in made is
// valid MIDI.
#pragma once

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "support/fake_host.h"

namespace hostile {

struct NamedValue {
    const char* name;
    float value;
};

// Values no 0..1 parameter and no microphone produce, but hosts do send.
inline const std::vector<NamedValue>& wildValues() {
    static const std::vector<NamedValue> v = {
        {"NaN", NAN},          {"-NaN", -NAN},         {"+inf", INFINITY},    {"-inf", -INFINITY},
        {"FLT_MAX", FLT_MAX},  {"-FLT_MAX", -FLT_MAX}, {"1e30", 1e30f},       {"-1e30", -1e30f},
        {"3e9", 3e9f},         {"-3e9", -3e9f},        {"2", 2.0f},           {"-1", -1.0f},
        {"denormal", 1e-40f},  {"-denormal", -1e-40f}, {"-0", -0.0f},         {"1.0000001", 1.0000001f},
    };
    return v;
}

// Decaying bursts over faint noise: `strokes` strokes `gapMs` apart, starting
// after `leadMs` of noise, at the given peak level and 200 Hz.
inline std::vector<float> drumTake(int strokes, float peak, double rate = 44100.0, double leadMs = 600.0,
                                   double gapMs = 300.0) {
    const size_t lead = static_cast<size_t>(leadMs * rate / 1000.0);
    const size_t gap = static_cast<size_t>(gapMs * rate / 1000.0);
    std::vector<float> x(lead + static_cast<size_t>(strokes) * gap, 0.0f);
    uint32_t seed = 12345;
    for (size_t i = 0; i < x.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        x[i] = 0.0005f * (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f);
    }
    for (int k = 0; k < strokes; ++k) {
        const size_t start = lead + static_cast<size_t>(k) * gap;
        for (size_t i = 0; i < gap; ++i) {
            const double t = static_cast<double>(i) / rate;
            x[start + i] += static_cast<float>(peak * std::exp(-t / 0.02) * std::sin(2.0 * M_PI * 200.0 * t));
        }
    }
    return x;
}

// Every event the plug-in made itself (MIDI thru copies carry reserved1 99)
// is a channel-1 note-on or note-off with note 0..127 and velocity 1..127.
inline void expectValidMidi(const FakeHost& host) {
    for (const HostEvent& h : host.events()) {
        const VstMidiEvent& e = h.midi;
        EXPECT_EQ(e.type, kVstMidiType);
        if (e.reserved1 == 99) continue;
        const auto status = static_cast<unsigned char>(e.midiData[0]);
        const auto note = static_cast<unsigned char>(e.midiData[1]);
        const auto velocity = static_cast<unsigned char>(e.midiData[2]);
        EXPECT_TRUE(status == 0x90 || status == 0x80) << "status " << int(status);
        EXPECT_LE(note, 127);
        EXPECT_GE(velocity, 1);
        EXPECT_LE(velocity, 127);
    }
}

}  // namespace hostile
