/*
 * Pairs detected notes with true strokes in time and turns the pairing into figures for accuracy,
 * timing and velocity order. scoreTake gathers raw sums for one take in a ScoreCounts, and add
 * merges the sums of several takes. Ratios and percentiles are worked out only when asked for, so
 * they hold for a pool as well as for one take. readNotesCsv supplies the notes, and formatScore
 * puts the result on one line.
 */
#include "tools/corpus/score.h"

#include "tools/corpus/csv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace {

constexpr double kEarlyMs = 10.0;
constexpr double kLateMs = 60.0;
constexpr double kDoubleWindowMs = 150.0;
constexpr size_t kMinSpearmanGroup = 5;

// Sorts indices instead of values, so that each rank can be written back at its value's original
// place. Equal values share the mean of the ranks they span: {10, 20, 20, 30} gives {1, 2.5, 2.5,
// 4}.
std::vector<double> ranks(const std::vector<double>& v) {
    std::vector<size_t> idx(v.size());
    std::iota(idx.begin(), idx.end(), 0);
    std::sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return v[a] < v[b]; });
    std::vector<double> r(v.size());
    for (size_t i = 0; i < idx.size();) {
        size_t j = i;
        while (j + 1 < idx.size() && v[idx[j + 1]] == v[idx[i]]) ++j;
        const double mean = (i + j) / 2.0 + 1.0;
        for (size_t k = i; k <= j; ++k) r[idx[k]] = mean;
        i = j + 1;
    }
    return r;
}

// Interpolates between the two nearest sorted values: {1, 2, 3, 4} with q = 0.5 gives pos 1.5 and
// the result 2.5. The vector comes by value because it is sorted here.
double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const double pos = q * (v.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(pos));
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (pos - lo);
}

}  // namespace

double spearmanRank(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() < 2 || a.size() != b.size()) return 0.0;
    const std::vector<double> ra = ranks(a), rb = ranks(b);
    const double n = static_cast<double>(a.size());
    // Ties keep the sum of the ranks 1 to n unchanged, so this mean holds with or without them.
    const double ma = (n + 1) / 2, mb = ma;
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        sab += (ra[i] - ma) * (rb[i] - mb);
        saa += (ra[i] - ma) * (ra[i] - ma);
        sbb += (rb[i] - mb) * (rb[i] - mb);
    }
    // If all values on one side are equal, its ranks have no spread and the division would be by
    // zero.
    if (saa <= 0 || sbb <= 0) return 0.0;
    return sab / std::sqrt(saa * sbb);
}

void ScoreCounts::add(const ScoreCounts& o) {
    strokes += o.strokes;
    notes += o.notes;
    matched += o.matched;
    doubleTriggers += o.doubleTriggers;
    classCorrect += o.classCorrect;
    // Each term is already a correlation times its group size, so plain addition keeps the
    // weighting: 0.9 over 10 pairs and 0.5 over 30 give 24 / 40 = 0.6 in spearman().
    spearmanWeighted += o.spearmanWeighted;
    spearmanPairs += o.spearmanPairs;
    latenciesMs.insert(latenciesMs.end(), o.latenciesMs.begin(), o.latenciesMs.end());
}

double ScoreCounts::precision() const { return notes ? static_cast<double>(matched) / notes : 0.0; }
double ScoreCounts::recall() const { return strokes ? static_cast<double>(matched) / strokes : 0.0; }
double ScoreCounts::f() const {
    const double p = precision(), r = recall();
    return p + r > 0 ? 2 * p * r / (p + r) : 0.0;
}
double ScoreCounts::classAccuracy() const { return matched ? static_cast<double>(classCorrect) / matched : 0.0; }
double ScoreCounts::spearman() const { return spearmanPairs ? spearmanWeighted / spearmanPairs : 0.0; }
double ScoreCounts::doublesPer100() const { return strokes ? 100.0 * doubleTriggers / strokes : 0.0; }
double ScoreCounts::latencyMedianMs() const { return percentile(latenciesMs, 0.5); }
double ScoreCounts::latencyP95Ms() const {
    std::vector<double> a(latenciesMs);
    // Early notes have negative latencies and would sort to the bottom; the absolute value lets a
    // large early offset count in the tail. The median keeps the sign.
    for (double& v : a) v = std::fabs(v);
    return percentile(a, 0.95);
}

ScoreCounts scoreTake(const std::vector<TruthStroke>& truthIn, std::vector<ScoredNote> notes, int sampleRate) {
    std::vector<TruthStroke> truth(truthIn);
    std::sort(truth.begin(), truth.end(), [](auto& a, auto& b) { return a.sample < b.sample; });
    std::sort(notes.begin(), notes.end(), [](auto& a, auto& b) { return a.sample < b.sample; });
    const double perMs = sampleRate / 1000.0;
    // At 48000 Hz perMs is 48, so the window runs from 480 samples before the onset to 2880 after
    // it.
    const long early = std::lround(kEarlyMs * perMs), late = std::lround(kLateMs * perMs);

    // Every admissible pair, closest first.
    struct Pair {
        long distance;
        size_t stroke, note;
    };
    std::vector<Pair> pairs;
    // Both lists are sorted, so a note too early for one stroke is too early for all later ones
    // and first never moves back. The inner loop still restarts at first, because the windows of
    // close strokes overlap and a note may pair with several of them.
    size_t first = 0;
    for (size_t s = 0; s < truth.size(); ++s) {
        while (first < notes.size() && notes[first].sample < truth[s].sample - early) ++first;
        for (size_t n = first; n < notes.size() && notes[n].sample <= truth[s].sample + late; ++n)
            pairs.push_back({std::labs(notes[n].sample - truth[s].sample), s, n});
    }
    // Equal distances keep the order in which they were pushed: earlier stroke first, then earlier
    // note.
    std::stable_sort(pairs.begin(), pairs.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
    std::vector<long> noteOf(truth.size(), -1), strokeOf(notes.size(), -1);
    for (const Pair& p : pairs) {
        // A closer pair has already taken this stroke or this note; -1 marks the ones still free.
        if (noteOf[p.stroke] >= 0 || strokeOf[p.note] >= 0) continue;
        noteOf[p.stroke] = static_cast<long>(p.note);
        strokeOf[p.note] = static_cast<long>(p.stroke);
    }

    ScoreCounts c;
    c.strokes = static_cast<long>(truth.size());
    c.notes = static_cast<long>(notes.size());
    std::vector<double> level[2], velocity[2];
    for (size_t s = 0; s < truth.size(); ++s) {
        if (noteOf[s] < 0) continue;
        const ScoredNote& n = notes[static_cast<size_t>(noteOf[s])];
        ++c.matched;
        if (n.cls == truth[s].cls) ++c.classCorrect;
        c.latenciesMs.push_back((n.sample - truth[s].sample) / perMs);
        // Groups by the true class, even where the note's class is wrong; the comparison gives 1
        // for a side stick and 0 otherwise.
        const int k = truth[s].cls == StrokeClass::sideStick;
        level[k].push_back(truth[s].level);
        velocity[k].push_back(n.velocity);
    }
    for (int k = 0; k < 2; ++k) {
        // A skipped group adds to neither sum, so it doesn't pull the pooled mean towards 0.
        if (level[k].size() < kMinSpearmanGroup) continue;
        c.spearmanWeighted += spearmanRank(level[k], velocity[k]) * static_cast<double>(level[k].size());
        c.spearmanPairs += static_cast<long>(level[k].size());
    }
    // A double trigger is an unmatched note that follows a matched stroke
    // within 150 ms, before the next stroke's window opens.
    const long window = std::lround(kDoubleWindowMs * perMs);
    // Notes come in time order, so s only moves forward, to the last stroke whose window has
    // opened by the time of the note.
    size_t s = 0;
    for (size_t n = 0; n < notes.size(); ++n) {
        if (strokeOf[n] >= 0) continue;
        while (s + 1 < truth.size() && truth[s + 1].sample - early <= notes[n].sample) ++s;
        // The stroke can still lie after the note, since its window opens 10 ms ahead of it; such
        // a note is no double trigger.
        if (truth.empty() || truth[s].sample > notes[n].sample) continue;
        // At 48000 Hz the window is 7200 samples: an extra note 4000 after a matched stroke
        // counts, one 8000 after does not, nor does one after a missed stroke.
        if (noteOf[s] >= 0 && notes[n].sample - truth[s].sample <= window) ++c.doubleTriggers;
    }
    return c;
}

bool readNotesCsv(const std::string& path, std::vector<ScoredNote>& out, std::string& error) {
    // Cleared first, so that a failed read leaves no notes from an earlier call.
    out.clear();
    CsvTable t;
    if (!readCsv(path, t, error)) return false;
    const int cs = t.column("sample"), cc = t.column("class"), cv = t.column("velocity");
    if (cs < 0 || cc < 0 || cv < 0) {
        error = path + ": needs the columns sample, class and velocity";
        return false;
    }
    for (const auto& row : t.rows) {
        // Rows too short to hold all three columns are skipped without an error.
        if (static_cast<int>(row.size()) <= std::max({cs, cc, cv})) continue;
        ScoredNote n;
        n.sample = std::strtol(row[cs].c_str(), nullptr, 10);
        // Any class text other than side-stick counts as a hit.
        n.cls = row[cc] == "side-stick" ? StrokeClass::sideStick : StrokeClass::hit;
        n.velocity = std::atoi(row[cv].c_str());
        out.push_back(n);
    }
    return true;
}

std::string formatScore(const ScoreCounts& s) {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "strokes %ld  notes %ld  precision %.3f  recall %.3f  F %.3f  double triggers %ld (%.2f per 100)  "
                  "misses %ld  class accuracy %.3f  velocity Spearman %.3f  latency median %.2f ms  p95 %.2f ms",
                  s.strokes, s.notes, s.precision(), s.recall(), s.f(), s.doubleTriggers, s.doublesPer100(),
                  s.misses(), s.classAccuracy(), s.spearman(), s.latencyMedianMs(), s.latencyP95Ms());
    return buf;
}
