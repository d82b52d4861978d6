// The defaults file's own thread, one per plug-in instance, so that the audio
// thread never waits for a disk. The file is read once when the instance is
// made (on the thread that makes it) and again whenever it changes on disk,
// until the startup check takes the newest read; a save handed over by the
// audio thread is written here, whole (see os::replaceSharedFile).
//
// The audio thread only calls requestSave and takeReadAhead: they copy a few
// values and swap an index, without lock, allocation or system call.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "persist/defaults_io.h"
#include "platform/os/machine_folder.h"

// What the audio thread touches must never hide a lock.
static_assert(std::atomic<float>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free &&
              std::atomic<int>::is_always_lock_free);

class DefaultsWorker {
public:
    DefaultsWorker();
    // A save handed over before is written first; then the thread ends.
    ~DefaultsWorker();
    DefaultsWorker(const DefaultsWorker&) = delete;
    DefaultsWorker& operator=(const DefaultsWorker&) = delete;

    // ---- audio thread ----
    // Hands the 21 values (indexed by ProgramField) to the writer; a newer
    // request before the writer came to it replaces the older one.
    void requestSave(const float (&values)[kNumProgramFields]);
    // The newest read of the file, once; null when there was none (no data
    // folder) or it was taken before. From then on the file is not watched.
    const DefaultsSnapshot* takeReadAhead();
    // Whether there is a data folder for the file at all.
    bool hasFile() const { return where.has_value(); }

    // ---- other threads ----
    // Returns once the thread has gone round once more after this call: every
    // save requested before it is written (or failed), and a change of the file
    // on disk is read (unless the read ahead was taken).
    void waitForOneRound();

    // What writes a save: writeDefaultsFile, or what a test puts in its place.
    using Writer = bool (*)(const DefaultsLocation&, const float (&)[kNumProgramFields]);
    static void useWriter(Writer writer);

private:
    static constexpr int kNoRead = -1, kTaken = 2;

    void run();
    void writeRequestedSave();
    void readAgainIfChanged();

    const std::optional<DefaultsLocation> where;

    // The save slot: a sequence count, odd while the audio thread fills the
    // values, so that the writer never takes half of one request and half of
    // the next.
    std::atomic<uint32_t> saveSequence{0};
    std::atomic<float> saveValues[kNumProgramFields];
    uint32_t writtenSequence = 0;  // the writer thread's own

    // Two reads: the published one, which the audio thread may take, and the
    // one the writer thread fills when the file changed.
    DefaultsSnapshot reads[2];
    std::atomic<int> published{kNoRead};
    os::FileStamp readStamp;  // of the file as last read

    std::mutex mutex;
    std::condition_variable wake, written;
    bool stopping = false;
    uint64_t roundsWanted = 0;  // by waitForOneRound
    uint64_t roundsServed = 0;
    std::thread thread;
};
