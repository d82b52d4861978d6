// The few operating-system services the renderer needs, behind one seam: where
// the executable lives, whether standard error is a terminal, files and folders
// that no one else can have made first, and a last word when the user
// interrupts the run. One implementation file per system. (Loading a plug-in
// module is the host library's: tools/host/plugin_module.h.)
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace render {

// The folder holding the running executable, with a trailing separator.
std::string executableDirectory();
// File name of the plug-in module as built on this system.
const char* pluginFileName();
bool stderrIsTerminal();
int processId();

// Creates a new folder `prefix` + a unique suffix inside `parent` that only
// this user can enter (mode 0700 on POSIX); never one that already exists.
// Returns its path, or an empty string with a reason.
std::string makePrivateFolder(const std::string& parent, const std::string& prefix, std::string& error);

// Creates `path` as a new file open for writing: fails if anything (a file, a
// folder, a symbolic link, even a dangling one) is already there, so nothing
// is ever followed or taken over. Null with a reason on failure.
std::FILE* createNewFile(const std::string& path, std::string& error);

// The file system's identity of an existing file (device and inode on POSIX,
// volume serial number and file index on Windows): equal for two names of one
// file, links included. False when the path names nothing.
bool fileIdentity(const std::string& path, std::string& identity);

// Memory straight from the system, given back to it whole when freed (the
// take's sample chunks: a heap would keep the pages of freed chunks). Null
// when there is no memory.
void* allocatePages(size_t bytes);
void freePages(void* pages, size_t bytes);

// From now on an interrupt (SIGINT, SIGTERM, SIGHUP; Ctrl+C or closing the
// console on Windows) first runs `cleanup` on an ordinary thread, then ends
// the process as the interrupt would have. Call before starting any thread.
void runOnInterrupt(void (*cleanup)());

}  // namespace render
