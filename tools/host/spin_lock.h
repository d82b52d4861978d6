// A lock for the host's records: a plug-in calls back from inside every block
// that hands something over, and the record it adds takes a few instructions,
// so the lock is one atomic exchange while nobody else holds it. Other threads
// (a test's own, a host thread automating) wait their turn by yielding.
#pragma once

#include <atomic>
#include <thread>

namespace host {

class SpinLock {
public:
    void lock() {
        while (held_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    void unlock() { held_.clear(std::memory_order_release); }

private:
    std::atomic_flag held_;  // clear from the start (C++20)
};

}  // namespace host
