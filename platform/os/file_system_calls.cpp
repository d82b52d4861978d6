#include "platform/os/machine_folder.h"

namespace os {

namespace {
thread_local uint64_t callsOnThisThread = 0;
}  // namespace

uint64_t fileSystemCallsOnThisThread() { return callsOnThisThread; }
void countFileSystemCall() { ++callsOnThisThread; }

}  // namespace os
