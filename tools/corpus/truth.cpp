/*
 * Writes and reads a take's strokes as CSV. The sample number carries the position: the time
 * column is derived from it when writing and ignored when reading.
 */
#include "tools/corpus/truth.h"

#include "tools/corpus/csv.h"

#include <cstdio>
#include <cstdlib>

const char* strokeClassName(StrokeClass c) { return c == StrokeClass::sideStick ? "side-stick" : "hit"; }

bool writeTruthCsv(const std::string& path, const std::vector<TruthStroke>& strokes, int sampleRate) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "time,sample,class,level\n");
    for (const TruthStroke& s : strokes)
        std::fprintf(f, "%.6f,%ld,%s,%.6f\n", static_cast<double>(s.sample) / sampleRate, s.sample,
                     strokeClassName(s.cls), s.level);
    // fclose writes out what is still buffered, so a full disk may first show here.
    return std::fclose(f) == 0;
}

bool readTruthCsv(const std::string& path, std::vector<TruthStroke>& out, std::string& error) {
    out.clear();
    CsvTable t;
    if (!readCsv(path, t, error)) return false;
    const int cs = t.column("sample"), cc = t.column("class"), cl = t.column("level");
    if (cs < 0 || cc < 0) {
        error = path + ": needs the columns sample and class";
        return false;
    }
    for (const auto& row : t.rows) {
        // A row too short to hold both sample and class is dropped without an error.
        if (static_cast<int>(row.size()) <= cs || static_cast<int>(row.size()) <= cc) continue;
        TruthStroke s;
        s.sample = std::strtol(row[cs].c_str(), nullptr, 10);
        // Any other text, even an unknown class, reads as a hit.
        s.cls = row[cc] == "side-stick" ? StrokeClass::sideStick : StrokeClass::hit;
        // Without a level column or cell the level stays 0.
        if (cl >= 0 && static_cast<int>(row.size()) > cl) s.level = std::strtod(row[cl].c_str(), nullptr);
        out.push_back(s);
    }
    return true;
}
