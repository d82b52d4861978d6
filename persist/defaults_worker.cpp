#include "persist/defaults_worker.h"

#include <chrono>
#include <system_error>

namespace {
// How often the thread looks for a save to write and, until the startup check,
// for a change of the file on disk. A waiting save or the end of the instance
// wakes it at once.
constexpr std::chrono::milliseconds kPollInterval{50};

std::atomic<DefaultsWorker::Writer>& activeWriter() {
    static std::atomic<DefaultsWorker::Writer> writer{&writeDefaultsFile};
    return writer;
}
}  // namespace

DefaultsWorker::DefaultsWorker() : where(defaultsLocation()) {
    for (auto& v : saveValues) v.store(0.0f, std::memory_order_relaxed);
    if (where) {
        readStamp = os::fileStamp(where->file);
        readDefaultsFile(where->file, reads[0]);
        published.store(0, std::memory_order_release);
    }
    try {
        thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // No thread: the file was read, but saves are not written.
    }
}

DefaultsWorker::~DefaultsWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    if (thread.joinable()) thread.join();
}

void DefaultsWorker::requestSave(const float (&values)[kNumProgramFields]) {
    const uint32_t s = saveSequence.load(std::memory_order_relaxed);
    saveSequence.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (int f = 0; f < kNumProgramFields; ++f) saveValues[f].store(values[f], std::memory_order_relaxed);
    saveSequence.store(s + 2, std::memory_order_release);
}

const DefaultsSnapshot* DefaultsWorker::takeReadAhead() {
    const int slot = published.exchange(kTaken, std::memory_order_acq_rel);
    return slot == 0 || slot == 1 ? &reads[slot] : nullptr;
}

void DefaultsWorker::waitForOneRound() {
    std::unique_lock<std::mutex> lock(mutex);
    if (!thread.joinable()) return;
    const uint64_t ticket = ++roundsWanted;
    wake.notify_one();
    written.wait(lock, [&] { return roundsServed >= ticket; });
}

void DefaultsWorker::useWriter(Writer writer) {
    activeWriter().store(writer ? writer : &writeDefaultsFile, std::memory_order_release);
}

void DefaultsWorker::run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        const bool stop = stopping;
        const uint64_t round = roundsWanted;  // the waiters this round serves
        lock.unlock();
        writeRequestedSave();
        if (!stop) readAgainIfChanged();
        lock.lock();
        roundsServed = round;
        written.notify_all();
        if (stop) return;
        wake.wait_for(lock, kPollInterval, [&] { return stopping || roundsWanted > roundsServed; });
    }
}

void DefaultsWorker::writeRequestedSave() {
    float values[kNumProgramFields];
    uint32_t before = 0;
    for (;;) {
        before = saveSequence.load(std::memory_order_acquire);
        if (before == writtenSequence) return;
        if (before & 1u) {  // being filled right now: the next round takes it
            std::this_thread::yield();
            continue;
        }
        for (int f = 0; f < kNumProgramFields; ++f) values[f] = saveValues[f].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (saveSequence.load(std::memory_order_relaxed) == before) break;
    }
    writtenSequence = before;
    if (where) activeWriter().load(std::memory_order_acquire)(*where, values);
}

void DefaultsWorker::readAgainIfChanged() {
    int current = published.load(std::memory_order_acquire);
    if (current == kTaken || !where) return;
    const os::FileStamp now = os::fileStamp(where->file);
    if (now == readStamp) return;
    readStamp = now;
    const int slot = current == 0 ? 1 : 0;
    readDefaultsFile(where->file, reads[slot]);
    // Fails once the startup check has taken a read: this one is not needed.
    published.compare_exchange_strong(current, slot, std::memory_order_acq_rel);
}
