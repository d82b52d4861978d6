// The user-defaults file as the plug-in uses it. Save Default hands the current
// program's 21 stored values to the instance's writer thread; every new
// instance reads the file ahead and its startup check applies that read, line
// by line, as the file gives them. The audio thread touches no file.
#include <memory>

#include "core/again.h"
#include "params/numeric.h"
#include "persist/defaults_format.h"
#include "persist/defaults_io.h"
#include "persist/defaults_worker.h"

namespace {
void copyProgram(const AGainProgram& program, float (&values)[kNumProgramFields]) {
    for (int f = 0; f < kNumProgramFields; ++f) values[f] = program.value[f];
}
}  // namespace

void AGain::queueDefaultsSave() {
    if (!programs || !defaultsWorker) return;
    float values[kNumProgramFields];
    copyProgram(currentProgram(), values);
    defaultsWorker->requestSave(values);
    if (!startupCheckServed && defaultsWorker->hasFile()) {
        copyProgram(currentProgram(), ownSaveValues);
        ownSaveBeforeStartupCheck = true;
    }
}

const DefaultsSnapshot* AGain::takeReadAheadDefaults() {
    return defaultsWorker ? defaultsWorker->takeReadAhead() : nullptr;
}

void AGain::applyDefaults(const DefaultsSnapshot& read) {
    if (!programs) return;
    // Lines apply in file order, each with its full side effects; a key given
    // twice keeps its last value.
    for (size_t i = 0; i < read.count; ++i) applyDefaultsEntry(read.entries[i]);
}

void AGain::applyDefaultsEntry(const DefaultsEntry& entry) {
    AGainProgram& program = currentProgram();
    float value = entry.value;
    // Auto Input only comes back on over a gain left at full scale.
    if (entry.field == pfCalInput && !(toDouble(program.value[pfGain1]) > 0.999 && value > 0.5f)) value = 0.0f;
    program.value[entry.field] = value;
    setParameter(parameterOfField(entry.field), value);
}

// The text the writer puts in the file, read back as the reader reads it: the
// same six decimals, the same line order, without touching the disk.
void AGain::applyOwnSave() {
    if (!programs) return;
    char text[kDefaultsTextCapacity];
    const size_t length = formatDefaults(ownSaveValues, text);
    DefaultsLineSplitter lines;
    auto apply = [this](std::string_view line) {
        DefaultsEntry entry{};
        if (parseDefaultsLine(line, entry)) applyDefaultsEntry(entry);
    };
    lines.feed(text, length, apply);
    lines.finish(apply);
}

void AGain::saveDefaults() {
    if (!programs) return;
    const auto where = defaultsLocation();
    if (!where) return;
    float values[kNumProgramFields];
    copyProgram(currentProgram(), values);
    writeDefaultsFile(*where, values);
}

void AGain::loadDefaults() {
    if (!programs) return;
    const auto where = defaultsLocation();
    if (!where) return;
    auto read = std::make_unique<DefaultsSnapshot>();
    if (readDefaultsFile(where->file, *read)) applyDefaults(*read);
}

void AGain::finishDefaultsWrites() {
    if (defaultsWorker) defaultsWorker->waitForOneRound();
}
