// Reading and writing the user-defaults file, off the audio thread: a read
// keeps the file's key lines in order, for the audio thread to apply; a write
// replaces the whole file in one step.
#pragma once

#include <cstddef>
#include <filesystem>

#include "persist/defaults_format.h"
#include "persist/defaults_location.h"

// The key lines of one read of the file, in file order. Every file Save Default
// writes has 21; lines past the first kCapacity key lines are not kept.
struct DefaultsSnapshot {
    static constexpr size_t kCapacity = 1024;
    size_t count = 0;
    DefaultsEntry entries[kCapacity];
};

// Reads `file` into `into` (emptied first). False when it could not be opened.
bool readDefaultsFile(const std::filesystem::path& file, DefaultsSnapshot& into);

// Creates the folders and replaces the file with the 21 lines of `values`
// (indexed by ProgramField). True when the file was written.
bool writeDefaultsFile(const DefaultsLocation& where, const float (&values)[kNumProgramFields]);
