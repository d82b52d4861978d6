// The mappings between a parameter's normalised value (0..1, what the host
// stores and automates) and the unit the engine works in, each written once:
// the plug-in, its editor and the tools that read its parameters all use these.
// Published with the parameter table: tools include it beside the binary
// interface.
#pragma once

#include <cstdint>

#include "params/numeric.h"

// Every velocity the plug-in keeps or sends is a valid MIDI velocity, every
// note a valid MIDI note number. Values from 0..1 land inside these anyway.
constexpr int32_t kLowestVelocity = 1, kHighestVelocity = 127;
constexpr int32_t kLowestNote = 0, kHighestNote = 127;

// 126 * v + 1 in float, widened, plus 0.5, truncated: 0 -> 1, 0.5 -> 64, 1 -> 127.
// A value outside 0..1 (or NaN) gives the nearest valid velocity.
inline int32_t velocityFromValue(float v) {
    float scaled = 126.0f * v + 1.0f;
    return clampInt(truncSaturated(toDouble(scaled) + 0.5), kLowestVelocity, kHighestVelocity);
}

// 127 * v in float, plus 0.5 in double, truncated: 38/127 -> 38.
// A value outside 0..1 (or NaN) gives the nearest valid note.
inline int32_t noteFromValue(float v) {
    float scaled = 127.0f * v;
    return clampInt(truncSaturated(toDouble(scaled) + 0.5), kLowestNote, kHighestNote);
}

// The scan length may go far above 10 for wild parameter values; it is kept
// below 2^30 so that the scan limits built on it (cyclesToScan + 5,
// cyclesToScan - 2) cannot overflow. Any count beyond about 40 half-cycles acts
// the same, since a stroke is decided by its 20th half-cycle in any case. Below,
// it stops at the knob's shortest scan, 2 half-cycles: a stroke always gets its
// first two half-cycles, like the shortest scan a user can set.
constexpr int32_t kScanCountLimit = 1 << 30;
constexpr int32_t kShortestScan = 2;

// 8 * v + 2 in float, plus 0.5 in double, truncated: 0.06 -> 2, 0.07 -> 3.
// A value below 0 (or NaN) gives the shortest scan.
inline int32_t cyclesFromValue(float v) {
    float scaled = 8.0f * v + 2.0f;
    return clampInt(truncSaturated(toDouble(scaled) + 0.5), kShortestScan, kScanCountLimit);
}

// Input gain 1..5 and side-stick gain 1..12. Automation reports a gain g
// learned by Auto Input as the value that maps back to it.
constexpr float gainFromValue(float v) { return 1.0f + 4.0f * v; }
constexpr float valueFromGain(float gain) { return (gain - 1.0f) * 0.25f; }
constexpr float sideStickGainFromValue(float v) { return 1.0f + 11.0f * v; }
constexpr float valueFromSideStickGain(float gain) { return (gain - 1.0f) / 11.0f; }

// A velocity bound 1..127 as the value that reports it.
constexpr float valueFromVelocity(int32_t velocity) { return static_cast<float>(velocity - 1) / 126.0f; }
constexpr float valueFromNote(int32_t note) { return static_cast<float>(note) / 127.0f; }

// The side-stick window's lengths and the noise-reject ratio: thousandths of the value.
constexpr float thousandFromValue(float v) { return 1000.0f * v; }
constexpr float valueFromThousand(float x) { return x / 1000.0f; }

// The scan length reported back: 2 half-cycles at 0, one eighth per further half-cycle, at most 1.
constexpr float valueFromCycles(int32_t cycles) {
    const float v = static_cast<float>(cycles - 2) * 0.125f;
    return v < 1.0f ? v : 1.0f;
}
