// The user-defaults file: Save Default writes the current program's 21 stored
// values, and every new instance reads them back once at its startup check.
// Both run on the audio thread, inside processReplacing.
#include <cstdio>

#include "core/again.h"
#include "core/numeric.h"
#include "persist/defaults_format.h"
#include "persist/defaults_location.h"
#include "platform/os/machine_folder.h"

void AGain::saveDefaults() {
    if (!programs) return;
    const auto where = defaultsLocation();
    if (!where) return;
    os::createSharedFolder(where->vendorFolder);
    os::createSharedFolder(where->productFolder);

    float values[kNumProgramFields];
    const AGainProgram& program = currentProgram();
    for (int f = 0; f < kNumProgramFields; ++f) values[f] = program.value[f];
    char text[kDefaultsTextCapacity];
    const size_t length = formatDefaults(values, text);

    std::FILE* file = os::createSharedFileForWriting(where->file);
    if (!file) return;
    std::fwrite(text, 1, length, file);
    std::fclose(file);
}

void AGain::loadDefaults() {
    if (!programs) return;
    const auto where = defaultsLocation();
    if (!where) return;
    std::FILE* file = os::openRegularFileForReading(where->file);
    if (!file) return;

    // Lines apply in file order, each with its full side effects; a key given
    // twice keeps its last value.
    auto apply = [this](std::string_view line) {
        DefaultsEntry entry{};
        if (!parseDefaultsLine(line, entry)) return;
        AGainProgram& program = currentProgram();
        float value = entry.value;
        // Auto Input only comes back on over a gain left at full scale.
        if (entry.field == pfCalInput && !(toDouble(program.value[pfGain1]) > 0.999 && value > 0.5f)) value = 0.0f;
        program.value[entry.field] = value;
        setParameter(parameterOfField(entry.field), value);
    };
    DefaultsLineSplitter lines;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) lines.feed(chunk, got, apply);
    lines.finish(apply);
    std::fclose(file);
}
