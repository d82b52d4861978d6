/*
 * Moves the defaults between disk and memory: a read streams the file through the line splitter
 * and parser into a snapshot, a write formats all values first and hands over the finished text.
 */
#include "persist/defaults_io.h"

#include <cstdio>
#include <string_view>

#include "platform/os/machine_folder.h"

bool readDefaultsFile(const std::filesystem::path& file, DefaultsSnapshot& into) {
    // Emptied before the open, so a failed read leaves no old entries.
    into.count = 0;
    std::FILE* f = os::openRegularFileForReading(file);
    if (!f) return false;
    auto keep = [&into](std::string_view line) {
        DefaultsEntry entry{};
        // Repeated keys each keep an entry, in file order.
        if (parseDefaultsLine(line, entry) && into.count < DefaultsSnapshot::kCapacity)
            into.entries[into.count++] = entry;
    };
    DefaultsLineSplitter lines;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) lines.feed(chunk, got, keep);
    lines.finish(keep);
    std::fclose(f);
    return true;
}

bool writeDefaultsFile(const DefaultsLocation& where, const float (&values)[kNumProgramFields]) {
    os::createSharedFolder(where.vendorFolder);
    os::createSharedFileFolder(where.productFolder);
    char text[kDefaultsTextCapacity];
    const size_t length = formatDefaults(values, text);
    // The length goes along because the text has no terminator.
    return os::replaceSharedFile(where.file, std::string_view(text, length));
}
