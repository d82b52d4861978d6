// Several hosts on several threads at once, as the tests and tools use the
// host library: each effect processed on a thread of its own, a host thread
// automating the same effects meanwhile, and bindings changing on another
// thread all the while. Every call is answered by the effect's own host and
// recorded there whole (ThreadSanitizer sees the records and the look-ups).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "scripted_effect.h"
#include "tools/host/host.h"

TEST(HostThreads, EveryCallReachesItsOwnHostWhileBindingsChange) {
    constexpr int kWorkers = 3;
    constexpr int kBlocks = 300;
    constexpr int kOutsideCalls = 200;
    std::vector<std::unique_ptr<host::Host>> hosts;
    std::vector<std::unique_ptr<ScriptedEffect>> effects;
    for (int w = 0; w < kWorkers; ++w) {
        hosts.push_back(std::make_unique<host::Host>());
        hosts.back()->sampleRateAnswer = 1000 + w;
        effects.push_back(std::make_unique<ScriptedEffect>(host::Host::callback()));
        effects.back()->deltas = {0, -1};
        effects.back()->automateIndex = w;
        hosts.back()->bind(&effects.back()->record);
    }

    std::atomic<bool> done{false};
    std::atomic<int> wrongAnswers{0};
    std::thread churn([&] {
        // Its own host and effect, bound and unbound over and over: every
        // other thread's last look-up goes stale again and again.
        host::Host spare;
        spare.sampleRateAnswer = 7;
        ScriptedEffect spareFx(host::Host::callback());
        while (!done.load()) {
            spare.bind(&spareFx.record);
            if (spareFx.call(audioMasterGetSampleRate) != 7) wrongAnswers.fetch_add(1);
            spare.unbind(&spareFx.record);
        }
    });
    std::thread outside([&] {
        for (int i = 0; i < kOutsideCalls; ++i)
            for (auto& fx : effects) fx->call(audioMasterAutomate, 50, nullptr, 0.5f);
    });
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (int b = 0; b < kBlocks; ++b) {
                runBlock(*hosts[w], *effects[w], 16);
                if (effects[w]->call(audioMasterGetSampleRate) != 1000 + w) wrongAnswers.fetch_add(1);
            }
        });
    for (auto& t : workers) t.join();
    outside.join();
    done = true;
    churn.join();

    EXPECT_EQ(wrongAnswers.load(), 0);
    for (int w = 0; w < kWorkers; ++w) {
        const host::Capture& c = hosts[w]->capture();
        ASSERT_EQ(c.events.size(), size_t{2} * kBlocks) << w;
        for (size_t i = 0; i < c.events.size(); ++i) {
            EXPECT_EQ(c.events[i].data1, static_cast<uint8_t>(i)) << w;  // its own notes, in order
            EXPECT_EQ(c.events[i].sendCall, static_cast<int32_t>(i / 2 + 1)) << w;
        }
        EXPECT_EQ(hosts[w]->sendCalls(), kBlocks) << w;
        int own = 0, fromOutside = 0;
        for (const host::AutomationRecord& a : c.automation) {
            if (a.index == w) ++own;
            if (a.index == 50) ++fromOutside;
        }
        EXPECT_EQ(own, kBlocks) << w;
        EXPECT_EQ(fromOutside, kOutsideCalls) << w;
        EXPECT_EQ(c.automation.size(), size_t{kBlocks + kOutsideCalls}) << w;
    }
}
