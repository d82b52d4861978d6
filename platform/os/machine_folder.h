// The machine-wide data folder and the few file operations the defaults file
// needs. One implementation per operating system (machine_folder_<os>.cpp).
// Every file-system call of the plug-in goes through these functions; none of
// them may run on the audio thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace os {

// The folder for data that every user and every process on the machine shares:
// the shell's common application-data folder on Windows, /var/tmp on Linux.
// Empty when the system cannot say.
std::string machineDataFolder();

// Creates a folder that every user of the machine can add files to, but not
// remove another user's folders from (a vendor's folder of product folders). A
// folder that exists already is left as it is; failures are ignored.
void createSharedFolder(const std::filesystem::path& folder);

// Creates a folder whose files every user of the machine may replace (the
// shared defaults file lives in one). Left as it is when it exists; failures
// are ignored.
void createSharedFileFolder(const std::filesystem::path& folder);

// Opens an existing regular file for reading its bytes as they are (line ends
// included). Anything else (no file, a folder, a pipe, a device) gives null;
// opening never blocks. The file may be replaced while it is open.
std::FILE* openRegularFileForReading(const std::filesystem::path& file);

// Writes `text` (lines ending in '\n'; Windows stores "\r\n") into a new
// temporary file in the folder of `file`, written through to the disk and
// readable and writable by every user. Its path, or an empty one on failure.
std::filesystem::path stageSharedFile(const std::filesystem::path& file, std::string_view text);

enum class Commit { done, refused, notPermitted };
// Puts a staged file in the place of `file` in one step: a reader sees the old
// file or the new one, whole, and a crash before this step leaves the old one.
// Refused when anything but a regular file is in its place (a link is never
// followed or replaced, nor a pipe, device or folder); notPermitted when the
// system keeps this user from replacing it (Linux: another user's file in a
// sticky folder). Unless done, the staged file is removed.
Commit commitSharedFile(const std::filesystem::path& staged, const std::filesystem::path& file);

// Writes `text` as the new content of `file`, whole or not at all: staged and
// committed. Where this user may not replace another user's file (a folder made
// sticky by an older version), the file is rewritten in place instead, as it
// always may be, never through a link. True when the text was written.
bool replaceSharedFile(const std::filesystem::path& file, std::string_view text);

// What changes when a file changes on disk: its identity, size and times. Two
// stamps compare equal when nothing was written or replaced in between.
struct FileStamp {
    bool exists = false;
    uint64_t identity = 0, size = 0, modified = 0, changed = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp fileStamp(const std::filesystem::path& file);

// The number of calls into this layer the calling thread has made since it
// first asked (the count follows the thread that asked last): a test shows with
// it that the audio thread makes none.
uint64_t fileSystemCallsOnThisThread();
void countFileSystemCall();

}  // namespace os
