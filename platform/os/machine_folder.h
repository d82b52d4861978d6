// The machine-wide data folder and the few file operations the defaults file
// needs. One implementation per operating system (machine_folder_<os>.cpp).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace os {

// The folder for data that every user and every process on the machine shares:
// the shell's common application-data folder on Windows, /var/tmp on Linux.
// Empty when the system cannot say.
std::string machineDataFolder();

// Creates a folder that every user of the machine can add files to. A folder
// that exists already is left as it is; failures are ignored.
void createSharedFolder(const std::filesystem::path& folder);

// Opens an existing regular file for reading its bytes as they are (line ends
// included). Anything else (no file, a folder, a pipe, a device) gives null;
// opening never blocks.
std::FILE* openRegularFileForReading(const std::filesystem::path& file);

// Creates or replaces a regular file for writing in text mode, never through a
// symbolic link; the file stays writable for the machine's other users. Null on
// failure.
std::FILE* createSharedFileForWriting(const std::filesystem::path& file);

}  // namespace os
