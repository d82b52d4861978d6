// The command line of tamborix-render.
#pragma once

#include <string>
#include <vector>

#include "tools/render/pipeline.h"

namespace render {

struct Options {
    std::vector<std::string> inputs;
    std::string output;       // -o: the MIDI file (one take only)
    std::string notesCsv;     // --csv
    std::string notesJson;    // --json
    std::string eventsCsv;    // --events
    std::string automationCsv; // --automation
    std::string plot;         // --plot
    std::vector<std::string> settings;  // --set NAME=VALUE, in order
    std::string pluginPath;   // --plugin; empty: the TamborixFREE file built beside the tool
    double calibrateSeconds = -1.0;  // --calibrate; below 0: not asked for
    StageOptions stages;
    int blockSize = 512;
    double tempoBpm = 120.0;
    int ticksPerQuarter = 0;  // --ppq; 0: automatic
    int jobs = 0;             // -j; 0: one per core
    bool listParams = false;
    bool demo = false;
    double demoSeconds = 0.0;  // --demo-seconds; 0: the standard groove
    bool demoStereo = false;
    std::string writeTake;     // --write-take (with --demo)
    bool useDefaults = false;
    bool quiet = false;
    bool timing = false;
    bool help = false;
};

// Parses argv; false with a one-line message for a bad command line.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);

std::string helpText();

// "dir/take.wav" -> "dir/take.mid"; a pattern's % becomes the take's name
// without its extension (with its folder when the pattern names none).
std::string replaceExtension(const std::string& path, const std::string& extension);
std::string expandPattern(const std::string& pattern, const std::string& takePath);

}  // namespace render
