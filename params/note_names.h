// Pitch-class names without octave, padded to three characters ("D  ", "C# ").
#pragma once

#include <cstdint>

inline void noteName(int32_t note, char* text) {
    static const char* const kNames[12] = {"C  ", "C# ", "D  ", "D# ", "E  ", "F  ",
                                           "F# ", "G  ", "G# ", "A  ", "A# ", "B  "};
    int32_t pc = note % 12;
    if (pc < 0) pc += 12;
    const char* name = kNames[pc];
    for (int i = 0; i < 4; ++i) text[i] = name[i];
}
