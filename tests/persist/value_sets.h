// Two sets of stored values whose defaults files differ in every line, and a
// check that a read of the file found one of them whole.
#pragma once

#include <cmath>
#include <filesystem>

#include "persist/defaults_io.h"

constexpr float kFirstSet = 0.1f, kSecondSet = 0.5f;

inline void valuesOf(float base, float (&values)[kNumProgramFields]) {
    for (int f = 0; f < kNumProgramFields; ++f) values[f] = base + 0.01f * static_cast<float>(f);
}

// Both sets, and the i-th of an alternation between them.
struct ValueSets {
    float first[kNumProgramFields], second[kNumProgramFields];
    ValueSets() {
        valuesOf(kFirstSet, first);
        valuesOf(kSecondSet, second);
    }
    const float (&alternate(int i) const)[kNumProgramFields] { return i % 2 ? first : second; }
};

// The set the file holds, whole; 0 when it holds neither (or cannot be read).
inline float whichSet(const std::filesystem::path& file) {
    DefaultsSnapshot read;
    if (!readDefaultsFile(file, read) || read.count != kNumProgramFields) return 0.0f;
    const float base = read.entries[0].value;  // gain1 comes first
    if (base != kFirstSet && base != kSecondSet) return 0.0f;
    float values[kNumProgramFields];
    valuesOf(base, values);
    for (size_t i = 0; i < read.count; ++i)
        if (std::fabs(read.entries[i].value - values[read.entries[i].field]) > 1e-6f) return 0.0f;
    return base;
}
