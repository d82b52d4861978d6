// The run's temporary files and folders (outputs being written, the workers'
// plug-in copies), recorded so that an interrupt removes them too: the run
// leaves nothing behind on any way out.
#pragma once

#include <functional>
#include <string>

namespace render {

// Runs `create`, which makes a file or folder and returns its path (empty when
// it failed), and records that path; under one lock with the clean-up, so
// once an interrupt's clean-up has begun nothing new is made (`create` is not
// called). Returns the path made, or an empty string.
std::string createRecorded(const std::function<std::string()>& create);
// The path was removed, or renamed into place: no longer the run's to remove.
void forgetRecorded(const std::string& path);

// Removes everything recorded (folders with their contents) and keeps the
// lock, so that nothing new appears while the process ends.
void removeAllRecorded();

// From now on SIGINT, SIGTERM and SIGHUP (Ctrl+C on Windows) remove what is
// recorded before the process ends. Call before starting any thread.
void removeRecordedOnInterrupt();

}  // namespace render
