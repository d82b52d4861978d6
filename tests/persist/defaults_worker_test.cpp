// The defaults file off the audio thread: the file is read ahead when the
// instance is made (and again when it changes), the startup check applies that
// read at its usual sample, and Save Default is written by the instance's own
// writer thread. processReplacing itself makes no file-system call.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "params/mappings.h"
#include "defaults_fixture.h"
#include "persist/defaults_io.h"
#include "persist/defaults_worker.h"
#include "platform/os/machine_folder.h"

namespace {

// A host process call on this thread, counting the file-system calls it makes.
uint64_t fileCallsDuring(FakeHost& host, AGain& fx, int32_t frames) {
    const uint64_t before = os::fileSystemCallsOnThisThread();
    host.process(fx, nullptr, nullptr, frames);
    return os::fileSystemCallsOnThisThread() - before;
}

}  // namespace

TEST_F(DefaultsFile, ProcessingMakesNoFileSystemCallToLoadOrSave) {
    writeFile("hitMin;0.5\nssNote;0.314961\n");
    FakeHost host;
    auto fx = host.makeEffect();
    fx->setParameter(kHitMax, 0.25f);
    fx->setParameter(kSaveDefault, 1.0f);
    const int32_t hitMinSaved = fx->detector.hitMin, ssNoteSaved = fx->detector.ssNote;
    // The save request, the startup check with its load, and the save window.
    EXPECT_EQ(fileCallsDuring(host, *fx, 1), 0u);
    EXPECT_EQ(fileCallsDuring(host, *fx, 1001), 0u);
    // The file the check read was the one saved at the first sample.
    EXPECT_EQ(fx->detector.hitMin, hitMinSaved);
    EXPECT_EQ(fx->detector.ssNote, ssNoteSaved);
    EXPECT_EQ(fileCallsDuring(host, *fx, 40000), 0u);
    fx->setParameter(kSsNote, 0.314961f);
    fx->setParameter(kSaveDefault, 1.0f);
    EXPECT_EQ(fileCallsDuring(host, *fx, 512), 0u);
    fx->finishDefaultsWrites();
    // The last save wrote the program as it was then.
    EXPECT_NE(readFile().find("hitMax;0.250000\n"), std::string::npos);
    EXPECT_NE(readFile().find("ssNote;0.314961\n"), std::string::npos);
    // The seam counts: the same work done at once on this thread goes through it.
    const uint64_t before = os::fileSystemCallsOnThisThread();
    fx->saveDefaults();
    fx->loadDefaults();
    EXPECT_GT(os::fileSystemCallsOnThisThread(), before);
}

TEST_F(DefaultsFile, ASaveBeforeTheStartupCheckIsWhatTheCheckLoadsWhenEverItWasWritten) {
    // The file is written at the save's sample and read at the check's: the
    // check finds the save, to its six decimals, whether the writer thread got
    // to it before the check or after.
    writeFile("hitMin;0.5\nssNote;0.314961\nthresh;0.3\n");
    float saved[kNumParams] = {};
    auto runWith = [&](bool writerFirst) {
        FakeHost host;
        auto fx = host.makeEffect();
        fx->setParameter(kHitMax, 0.25f);
        fx->setParameter(kThresh, 0.05f);
        fx->setParameter(kSaveDefault, 1.0f);
        for (int p = 0; p < kNumParams; ++p) saved[p] = fx->getParameter(p);
        host.process(*fx, nullptr, nullptr, 1);
        if (writerFirst) fx->finishDefaultsWrites();  // written and read again
        host.process(*fx, nullptr, nullptr, 1001);
        std::vector<float> values;
        for (int p = 0; p < kNumParams; ++p) values.push_back(fx->getParameter(p));
        return values;
    };
    const std::vector<float> checkFirst = runWith(false);
    const std::vector<float> writerFirst = runWith(true);
    for (int p = 0; p < kNumParams; ++p) {
        EXPECT_EQ(checkFirst[p], writerFirst[p]) << p;
        if (p != kDefaultsApplied && p != kSaveDefault) {
            EXPECT_NEAR(checkFirst[p], saved[p], 1e-6f) << p;
        }
    }
}

TEST_F(DefaultsFile, ReadAheadAppliesLikeAReadAtTheStartupCheck) {
    // Every stored value, Auto Input on over full gain, velocity partners that
    // move and a key given twice: the host sees the same calls either way.
    writeFile(
        "gain1;1\ncalInput;1\nssScaler;0.3\nhitMin;0.8\nhitMax;0.2\nssMin;0.9\nssMax;0.1\nhitNote;0.5\n"
        "cyclesToScan;0.375\nhitNote;0.25\nthresh;0.05\nnoiseReject;0.002\n");
    FakeHost ahead, atOnce;
    auto a = ahead.makeEffect();
    auto b = atOnce.makeEffect();
    ahead.clear();
    atOnce.clear();
    ahead.process(*a, nullptr, nullptr, 1002);  // the read made when `a` was made
    atOnce.process(*b, nullptr, nullptr, 1001);
    b->loadDefaults();  // a read now, as the startup check did it before
    b->setProgram(0);
    b->setParameter(kDefaultsApplied, 1.0f);
    EXPECT_EQ(ahead.automation(), atOnce.automation());
    for (int p = 0; p < kNumParams; ++p) EXPECT_EQ(a->getParameter(p), b->getParameter(p)) << p;
    for (int f = 0; f < kNumProgramFields; ++f)
        EXPECT_EQ(program(*a, 0, static_cast<ProgramField>(f)), program(*b, 0, static_cast<ProgramField>(f))) << f;
}

TEST_F(DefaultsFile, AFileChangedAfterTheInstanceWasMadeIsReadAgain) {
    writeFile("hitMin;0.5\n");
    FakeHost host;
    auto fx = host.makeEffect();
    writeFile("hitMin;0.25\nhitMax;0.75\n");
    fx->finishDefaultsWrites();  // the writer thread has looked at the file since
    startUp(host, *fx);
    EXPECT_EQ(fx->detector.hitMin, velocityFromValue(0.25f));
    EXPECT_EQ(fx->detector.hitMax, velocityFromValue(0.75f));

    // Once taken, the read stays: a later change is for the next instance.
    writeFile("hitMin;1\n");
    fx->finishDefaultsWrites();
    host.process(*fx, nullptr, nullptr, 5000);
    EXPECT_EQ(fx->detector.hitMin, velocityFromValue(0.25f));
}

TEST_F(DefaultsFile, ASaveRequestedJustBeforeTheInstanceGoesIsWritten) {
    FakeHost host;
    auto fx = host.makeEffect();
    fx->setParameter(kSsNote, 41.0f / 127.0f);
    fx->setParameter(kSaveDefault, 1.0f);
    host.process(*fx, nullptr, nullptr, 1);
    fx.reset();
    EXPECT_NE(readFile().find("ssNote;0.322835\n"), std::string::npos);
}

namespace {

// A writer that holds the save until the test lets it go.
struct HeldWriter {
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, released = false;
};
HeldWriter* held = nullptr;

bool holdThenWrite(const DefaultsLocation& where, const float (&values)[kNumProgramFields]) {
    {
        std::unique_lock<std::mutex> lock(held->m);
        held->entered = true;
        held->cv.notify_all();
        held->cv.wait(lock, [] { return held->released; });
    }
    return writeDefaultsFile(where, values);
}

}  // namespace

TEST_F(DefaultsFile, ClosingWhileTheWriterIsMidWriteWaitsForItAndEnds) {
    HeldWriter writer;
    held = &writer;
    DefaultsWorker::useWriter(&holdThenWrite);
    FakeHost host;
    auto fx = host.makeEffect();
    fx->setParameter(kHitMin, 0.5f);
    fx->setParameter(kSaveDefault, 1.0f);
    host.process(*fx, nullptr, nullptr, 1);
    {
        std::unique_lock<std::mutex> lock(writer.m);
        writer.cv.wait(lock, [&] { return writer.entered; });
    }
    std::atomic<bool> closed{false};
    std::thread closing([&] {
        fx.reset();  // what effClose does
        closed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // time enough to end, were it not waiting
    {
        std::lock_guard<std::mutex> lock(writer.m);
        EXPECT_FALSE(closed);  // the write is still held: the instance waits for its thread
        writer.released = true;
    }
    writer.cv.notify_all();
    closing.join();
    DefaultsWorker::useWriter(nullptr);
    held = nullptr;
    EXPECT_TRUE(closed);
    EXPECT_NE(readFile().find("hitMin;0.500000\n"), std::string::npos);
}
