/*
 * Builds the defaults file's path afresh on each call from a base folder and a file name, both
 * process-wide settings without a lock; a change reaches only later calls.
 */
#include "persist/defaults_location.h"

#include "platform/os/machine_folder.h"

namespace {
std::filesystem::path& folderOverride() {
    static std::filesystem::path folder;
    return folder;
}
const char* fileName = "TamborixFree.dat";
}  // namespace

void useDefaultsFileName(const char* name) {
    // Only the pointer is kept, so the string must outlive its use; null or empty keeps the
    // current name.
    if (name && *name) fileName = name;
}

void useDataFolder(const std::filesystem::path& folder) { folderOverride() = folder; }
std::filesystem::path dataFolderInUse() { return folderOverride(); }

std::optional<DefaultsLocation> defaultsLocation() {
    std::filesystem::path base = folderOverride();
    if (base.empty()) {
        const std::string machine = os::machineDataFolder();
        if (machine.empty()) return std::nullopt;
        base = machine;
    }
    DefaultsLocation where;
    where.vendorFolder = base / "Corvinthal";
    where.productFolder = where.vendorFolder / "Tamborix";
    where.file = where.productFolder / fileName;
    return where;
}
