// Scores a take's notes against its truth. A note matches a stroke when it
// lies from 10 ms before to 60 ms after the stroke's onset; each note and each
// stroke match at most once, the closest pairs first.
#pragma once

#include "tools/corpus/truth.h"

#include <string>
#include <vector>

struct ScoredNote {
    long sample = 0;
    StrokeClass cls = StrokeClass::hit;
    int velocity = 0;
};

struct ScoreCounts {
    long strokes = 0, notes = 0, matched = 0;
    long doubleTriggers = 0;  // extra notes within 150 ms after a stroke that already has its note
    long classCorrect = 0;
    // Velocity order: Spearman's rank correlation of level and velocity within
    // each take and class (groups of at least 5 matched strokes), pooled as the
    // mean weighted by group size.
    double spearmanWeighted = 0.0;
    long spearmanPairs = 0;
    std::vector<double> latenciesMs;  // note minus onset, matched pairs

    void add(const ScoreCounts& o);
    long misses() const { return strokes - matched; }
    double precision() const;
    double recall() const;
    double f() const;
    double classAccuracy() const;
    double spearman() const;
    double doublesPer100() const;
    double latencyMedianMs() const;
    double latencyP95Ms() const;  // 95th percentile of the absolute offset
};

ScoreCounts scoreTake(const std::vector<TruthStroke>& truth, std::vector<ScoredNote> notes, int sampleRate);

// Spearman's rank correlation (ties get their mean rank); 0 for fewer than 2 pairs.
double spearmanRank(const std::vector<double>& a, const std::vector<double>& b);

// Notes from a renderer CSV: a "sample" column, the class from a "class"
// column (hit or side-stick), the velocity from "velocity".
bool readNotesCsv(const std::string& path, std::vector<ScoredNote>& out, std::string& error);

std::string formatScore(const ScoreCounts& s);
