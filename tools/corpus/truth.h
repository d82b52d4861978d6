// The exact truth of a corpus take, one line per stroke: its onset sample,
// its class and its level (the peak of the stroke's own sound in the take).
#pragma once

#include <string>
#include <vector>

enum class StrokeClass { hit, sideStick };

struct TruthStroke {
    long sample = 0;
    StrokeClass cls = StrokeClass::hit;
    double level = 0.0;
};

const char* strokeClassName(StrokeClass c);  // "hit" or "side-stick"

// CSV with the header "time,sample,class,level".
bool writeTruthCsv(const std::string& path, const std::vector<TruthStroke>& strokes, int sampleRate);
// Reads what writeTruthCsv writes; columns are found by their header names.
bool readTruthCsv(const std::string& path, std::vector<TruthStroke>& out, std::string& error);
