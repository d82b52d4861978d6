// tamborix-score: how well a renderer's notes match the strokes of takes with
// known truth.
#include "tools/corpus/csv.h"
#include "tools/corpus/score.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void usage() {
    std::printf(
        "usage: tamborix-score --truth TRUTH.csv --rate HZ NOTES.csv\n"
        "       tamborix-score --manifest MANIFEST.csv --notes DIR [--part tune|test] [--calibration-only]\n"
        "                      [--source S | --without-source S] [--kind mixed|fast] [--per-take]\n"
        "Matches notes to strokes (10 ms early to 60 ms late, one to one, closest first) and prints\n"
        "precision, recall, F, double triggers, misses, class accuracy, velocity Spearman and\n"
        "latency median and 95th percentile. NOTES.csv needs the columns sample, class, velocity;\n"
        "with a manifest, the notes of take NAME are read from DIR/NAME.csv and the score is pooled\n"
        "over the takes of the part, of one source or of all sources but one, and of one kind.\n"
        "example: tamborix-score --manifest build/corpus/manifest.csv --notes /tmp/notes --part test\n");
}

}  // namespace

// Runs in one of two modes: --truth scores a single pair of files and takes precedence, otherwise
// the manifest's rows are filtered, scored and pooled. The exit status is 2 for wrong usage and 1
// for a file that can't be read or lacks needed columns.
int main(int argc, char** argv) {
    std::string truthPath, notesPath, manifest, notesDir, part, source, withoutSource, kind;
    int rate = 0;
    bool calibrationOnly = false, perTake = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Advances the loop's own i, so the value isn't parsed again as an option. It takes the
        // next word even if that starts with a dash.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tamborix-score: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else if (a == "--truth") truthPath = value();
        else if (a == "--rate") rate = std::atoi(value().c_str());
        else if (a == "--manifest") manifest = value();
        else if (a == "--notes") notesDir = value();
        else if (a == "--part") part = value();
        else if (a == "--source") source = value();
        else if (a == "--without-source") withoutSource = value();
        else if (a == "--kind") kind = value();
        else if (a == "--calibration-only") calibrationOnly = true;
        else if (a == "--per-take") perTake = true;
        else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "tamborix-score: unknown option %s (see --help)\n", a.c_str());
            return 2;
        } else notesPath = a;
    }
    std::string error;
    if (!truthPath.empty()) {
        // atoi gives 0 for text that isn't a number, so this test catches a bad rate as well as a
        // missing one. scoreTake divides by a factor derived from the rate, which must not be 0.
        if (notesPath.empty() || rate <= 0) {
            std::fprintf(stderr, "tamborix-score: --truth needs --rate and a notes file (see --help)\n");
            return 2;
        }
        std::vector<TruthStroke> truth;
        std::vector<ScoredNote> notes;
        // The second reader runs only if the first succeeds, so error holds the message of the one
        // that failed.
        if (!readTruthCsv(truthPath, truth, error) || !readNotesCsv(notesPath, notes, error)) {
            std::fprintf(stderr, "tamborix-score: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s\n", formatScore(scoreTake(truth, notes, rate)).c_str());
        return 0;
    }
    if (manifest.empty() || notesDir.empty()) {
        usage();
        return 2;
    }
    CsvTable m;
    if (!readCsv(manifest, m, error)) {
        std::fprintf(stderr, "tamborix-score: %s\n", error.c_str());
        return 1;
    }
    const int cp = m.column("part"), ct = m.column("take"), cr = m.column("rate"), cc = m.column("calibration"),
              cu = m.column("truth"), cs = m.column("source"), ck = m.column("kind");
    if (cp < 0 || ct < 0 || cr < 0 || cc < 0 || cu < 0) {
        std::fprintf(stderr, "tamborix-score: %s: not a corpus manifest\n", manifest.c_str());
        return 1;
    }
    // These two columns are required only when a filter uses them, so a manifest without them can
    // still be scored unfiltered. The check also keeps a negative index out of the row lookups
    // below.
    if ((!source.empty() || !withoutSource.empty() || !kind.empty()) && (cs < 0 || ck < 0)) {
        std::fprintf(stderr, "tamborix-score: %s: has no source and kind columns (rebuild the corpus)\n",
                     manifest.c_str());
        return 1;
    }
    ScoreCounts pooled;
    int takes = 0;
    for (const auto& row : m.rows) {
        // An empty filter lets every row through, and the filters given must all agree: --part
        // test with --kind fast keeps only rows that are both.
        if (!part.empty() && row[cp] != part) continue;
        // Keeps rows with a positive number in this column; empty or non-numeric text reads as 0
        // and is dropped.
        if (calibrationOnly && std::atof(row[cc].c_str()) <= 0.0) continue;
        if (!source.empty() && row[cs] != source) continue;
        if (!withoutSource.empty() && row[cs] == withoutSource) continue;
        if (!kind.empty() && row[ck] != kind) continue;
        std::vector<TruthStroke> truth;
        std::vector<ScoredNote> notes;
        // The truth path is passed on as the manifest holds it, while the notes path is built from
        // the take: /tmp/notes and a1 give /tmp/notes/a1.csv. One failed read ends the run, so the
        // pooled line can't stand for only some of the chosen takes.
        if (!readTruthCsv(row[cu], truth, error) || !readNotesCsv(notesDir + "/" + row[ct] + ".csv", notes, error)) {
            std::fprintf(stderr, "tamborix-score: %s\n", error.c_str());
            return 1;
        }
        const ScoreCounts s = scoreTake(truth, notes, std::atoi(row[cr].c_str()));
        if (perTake) std::printf("%-24s %s\n", row[ct].c_str(), formatScore(s).c_str());
        // Pools counts, not per-take ratios, so long takes weigh more: 90 of 100 strokes matched
        // and 5 of 10 give a recall of 95 / 110 = 0.864, not the mean 0.7.
        pooled.add(s);
        ++takes;
    }
    // If no row passes the filters, this prints 0 takes with zero figures and the exit status is
    // still 0.
    std::printf("pooled over %d takes: %s\n", takes, formatScore(pooled).c_str());
    return 0;
}
