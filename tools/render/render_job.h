// Rendering one take: the plug-in instance is created, set up, fed the take in
// blocks, and the note stages and outputs run on what it sent.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/render/note.h"
#include "tools/render/options.h"
#include "tools/render/parameter_settings.h"
#include "tools/host/plugin_module.h"
#include "tools/render/system.h"
#include "tools/render/take.h"

namespace render {

// What the command line asks of the plug-in, worked out once on a probe instance.
struct PluginSetup {
    std::vector<ParameterSetting> settings;
    int32_t autoInput = -1;  // parameter indices by the plug-in's names; -1 when it has none
    int32_t hitNote = -1;
    int32_t sideStickNote = -1;
    int32_t swap = -1;
    bool tamborix = false;   // our plug-in: its hidden parameter 20 guards the defaults file
};

// `usage` tells a bad command line (an unknown name, a value out of range)
// from a plug-in that cannot be used.
bool preparePluginSetup(const host::PluginModule& module, const Options& options, PluginSetup& setup, std::string& error,
                        bool& usage);

struct TakeOutputs {
    std::string midi, notesCsv, notesJson, eventsCsv, automationCsv, plot;
};
TakeOutputs outputsFor(const Options& options, const std::string& takePath);

struct Progress {
    std::atomic<int64_t> framesDone{0};
    std::atomic<int64_t> framesTotal{0};
    std::atomic<int> takesDone{0};
};

struct TakeResult {
    bool ok = false;
    std::string error;    // one line, naming the file
    std::string summary;  // for standard output
    std::string remarks;  // notes for standard error
    NoteList notes;
    double takeSeconds = 0.0;
    double readSeconds = 0.0;    // reading the file (alongside the plug-in's processing)
    double pluginSeconds = 0.0;  // inside processReplacing and effProcessEvents
    double totalSeconds = 0.0;   // everything, reading to the last output written
};

// The hidden parameter that tells the plug-in the user defaults are already in.
constexpr int32_t kDefaultsAppliedIndex = 20;
// More than 1000 samples of quiet let the plug-in's startup check run.
constexpr int32_t kDefaultsPreroll = 1100;
// Silence after the take, for events timed past its end (note-offs).
constexpr double kTailSeconds = 0.2;

// Reads the file on a second thread while the plug-in already processes what
// has arrived.
TakeResult renderTake(const host::PluginModule& module, const PluginSetup& setup, const Options& options,
                      const std::string& path, Progress* progress);
TakeResult renderLoadedTake(const host::PluginModule& module, const PluginSetup& setup, const Options& options,
                            Take& take, const TakeOutputs& outputs, Progress* progress);

}  // namespace render
