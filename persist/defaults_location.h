// Where the user defaults live: <machine data folder>/Corvinthal/Tamborix/<file name>,
// TamborixFree.dat unless the module names its own.
#pragma once

#include <filesystem>
#include <optional>

struct DefaultsLocation {
    std::filesystem::path vendorFolder;   // .../Corvinthal
    std::filesystem::path productFolder;  // .../Corvinthal/Tamborix
    std::filesystem::path file;           // .../Corvinthal/Tamborix/TamborixFree.dat
};

// None when the machine's data folder cannot be determined.
std::optional<DefaultsLocation> defaultsLocation();

// Puts `folder` in the place of the machine's data folder (for tests, which must
// not touch the machine's own defaults); an empty path gives the machine's back.
void useDataFolder(const std::filesystem::path& folder);
std::filesystem::path dataFolderInUse();  // empty while the machine's own is used

// Each plug-in of the family keeps its own file beside the others: the module
// names it once, before it makes its first instance.
void useDefaultsFileName(const char* name);
