// The defaults file shared by threads and instances: readers never see a part
// of a file while saves replace it, and instances that save and start up while
// the host changes parameters stay free of races (ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "defaults_fixture.h"
#include "persist/defaults_io.h"
#include "value_sets.h"


TEST_F(DefaultsFile, ReadersSeeTheOldFileOrTheNewOneWhileSavesReplaceIt) {
    const auto where = defaultsLocation();
    ASSERT_TRUE(where);
    const ValueSets sets;
    ASSERT_TRUE(writeDefaultsFile(*where, sets.first));

    // Windows without the rename over open files (before 10 1809, and Wine)
    // waits for a moment when no reader holds the file: readers pause longer
    // there, and fewer saves are made.
#ifdef _WIN32
    constexpr int kSaves = 50;
    constexpr auto kPause = std::chrono::milliseconds(5);
#else
    constexpr int kSaves = 600;
    constexpr auto kPause = std::chrono::microseconds(200);
#endif
    std::atomic<bool> saving{true};
    std::atomic<int> reads{0}, partial{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (saving) {
                ++reads;
                if (whichSet(where->file) == 0.0f) ++partial;
                std::this_thread::sleep_for(kPause);
            }
        });
    }
    int failedSaves = 0;
    for (int i = 0; i < kSaves; ++i) failedSaves += !writeDefaultsFile(*where, sets.alternate(i));
    saving = false;
    for (auto& t : readers) t.join();
    EXPECT_EQ(failedSaves, 0);
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(partial.load(), 0) << "of " << reads.load() << " reads";
}

// The audio thread serves Save Default and the startup check while a host
// thread changes parameters and requests saves, and other instances come and
// go (each reading the file ahead and writing its own saves).
TEST_F(DefaultsFile, InstancesSaveAndStartUpAlongsideEachOther) {
    writeFile("hitMin;0.5\n");
    FakeHost host;
    auto fx = host.makeEffect();
    AEffect* e = fx->getAeffect();
    std::atomic<bool> stop{false};
    std::atomic<int> savesAsked{0}, othersMade{0};

    std::thread audio([&] {
        std::vector<float> in0(256, 0.0f), in1(256, 0.0f), out0(256), out1(256);
        float* ins[2] = {in0.data(), in1.data()};
        float* outs[2] = {out0.data(), out1.data()};
        // Silence costs next to nothing, so the blocks go on until the host
        // has asked for saves and other instances have come and gone, however
        // late the other threads start.
        for (int block = 0; block < 4000 || ((savesAsked < 3 || othersMade < 2) && block < 4000000); ++block)
            e->processReplacing(e, ins, outs, 256);
        stop = true;
    });
    std::thread hostThread([&] {
        int n = 0;
        while (!stop) {
            e->setParameter(e, kHitMax, static_cast<float>(n % 100) / 100.0f);
            if (++n % 50 == 0) {
                e->setParameter(e, kSaveDefault, 1.0f);
                ++savesAsked;
            }
            std::this_thread::yield();
        }
    });
    std::thread others([&] {
        while (!stop) {
            FakeHost otherHost;
            auto other = otherHost.makeEffect();
            other->setParameter(kSaveDefault, 1.0f);
            otherHost.process(*other, nullptr, nullptr, 1100);
            other->finishDefaultsWrites();
            ++othersMade;
        }
    });
    audio.join();
    hostThread.join();
    others.join();
    fx->finishDefaultsWrites();
    EXPECT_EQ(fx->getParameter(kDefaultsApplied), 1.0f);
    DefaultsSnapshot read;
    ASSERT_TRUE(readDefaultsFile(file, read));
    EXPECT_EQ(read.count, static_cast<size_t>(kNumProgramFields));
}
