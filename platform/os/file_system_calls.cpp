#include "platform/os/machine_folder.h"

#include <atomic>
#include <thread>

namespace os {

namespace {
// The count is kept for one thread, the one that last asked for it, rather
// than in a thread-local: the plug-in is a module the host loads at run time,
// and a thread-local there is dynamic TLS in every host thread that touches
// it, which the sanitizers' leak checker misreads once the module was unloaded
// and loaded again (it scans a block at a bogus address and crashes at exit).
std::atomic<std::thread::id> watchedThread{};
std::atomic<uint64_t> watchedCalls{0};
}  // namespace

uint64_t fileSystemCallsOnThisThread() {
    const std::thread::id self = std::this_thread::get_id();
    if (watchedThread.load(std::memory_order_acquire) != self) {
        watchedCalls.store(0, std::memory_order_relaxed);
        watchedThread.store(self, std::memory_order_release);
    }
    return watchedCalls.load(std::memory_order_relaxed);
}

void countFileSystemCall() {
    if (watchedThread.load(std::memory_order_acquire) == std::this_thread::get_id())
        watchedCalls.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace os
