// The host side against the built plug-in binary and against broken plug-in
// files: loading, the callbacks, block streaming and event times.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "tools/host/hosted_plugin.h"

using namespace host;

namespace {

std::unique_ptr<host::PluginModule> loadPlugin(const std::string& path = TAMBORIX_PLUGIN_PATH) {
    std::string error;
    auto m = host::PluginModule::load(path, error);
    EXPECT_NE(m, nullptr) << error;
    return m;
}

std::unique_ptr<host::HostedPlugin> open(const host::PluginModule& m, double rate = 44100, int32_t block = 512) {
    host::HostSettings s;
    s.sampleRate = rate;
    s.blockSize = block;
    std::string error;
    auto p = host::HostedPlugin::create(m, s, error);
    EXPECT_NE(p, nullptr) << error;
    if (p) p->setParameter(20, 1.0f);  // keep the user defaults file out of the tests
    return p;
}

VstMidiEvent midi(int32_t delta, uint8_t status, uint8_t data1, uint8_t data2) {
    VstMidiEvent e;
    std::memset(&e, 0, sizeof e);
    e.type = kVstMidiType;
    e.byteSize = sizeof e;
    e.deltaFrames = delta;
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(data1);
    e.midiData[2] = static_cast<char>(data2);
    return e;
}

}  // namespace

TEST(HostedPluginTest, RefusesFilesThatAreNotVst24Effects) {
    struct Case {
        const char* path;
        const char* reason;
    } cases[] = {{FAKE_PLUGIN_NO_ENTRY, "no VSTPluginMain"},
                 {FAKE_PLUGIN_BAD_MAGIC, "bad magic"},
                 {FAKE_PLUGIN_OLD_VERSION, "version 2300"},
                 {FAKE_PLUGIN_REFUSES, "no effect"}};
    for (const Case& c : cases) {
        auto m = loadPlugin(c.path);
        ASSERT_NE(m, nullptr);
        std::string error;
        EXPECT_EQ(host::HostedPlugin::create(*m, host::HostSettings{}, error), nullptr) << c.path;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    const auto text = std::filesystem::temp_directory_path() /
                      ("render-host-test-" + std::to_string(getpid()) + "-not-a-module.so");
    std::ofstream(text) << "not a shared object";
    std::string error;
    EXPECT_EQ(host::PluginModule::load(text.string(), error), nullptr);
    EXPECT_FALSE(error.empty());
    std::filesystem::remove(text);
}

TEST(HostedPluginTest, AnswersTheCallbacksAnOfflineHostAnswers) {
    auto m = loadPlugin();
    auto p = open(*m, 48000, 256);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->productString(), "Tamborix FREE");
    EXPECT_EQ(p->numParams(), 31);
    EXPECT_EQ(p->answer(audioMasterVersion, 0, 0, nullptr, 0), 2400);
    EXPECT_EQ(p->answer(audioMasterGetSampleRate, 0, 0, nullptr, 0), 48000);
    EXPECT_EQ(p->answer(audioMasterGetBlockSize, 0, 0, nullptr, 0), 256);
    EXPECT_EQ(p->answer(audioMasterGetCurrentProcessLevel, 0, 0, nullptr, 0), 4);
    char canDo[] = "receiveVstMidiEvent";
    EXPECT_EQ(p->answer(audioMasterCanDo, 0, 0, canDo, 0), 1);
    char cannot[] = "sizeWindow";
    EXPECT_EQ(p->answer(audioMasterCanDo, 0, 0, cannot, 0), 0);
    char vendor[64] = {};
    EXPECT_EQ(p->answer(audioMasterGetVendorString, 0, 0, vendor, 0), 1);
    EXPECT_STREQ(vendor, "Corvinthal");

    p->resume();
    std::vector<float> quiet(256, 0.0f);
    p->process(quiet.data(), nullptr, 256);
    p->process(quiet.data(), nullptr, 100);
    const auto* time = reinterpret_cast<const double*>(p->answer(audioMasterGetTime, 0, 0, nullptr, 0));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time[0], 256.0);  // the last block's start
    EXPECT_EQ(time[1], 48000.0);
    EXPECT_EQ(p->position(), 356);
}

// Automation is recorded with the time of the block it happened in: switching
// Auto Input on makes the plug-in reset what it learns, through the host.
TEST(HostedPluginTest, RecordsAutomationWithItsTime) {
    auto m = loadPlugin();
    auto p = open(*m);
    ASSERT_NE(p, nullptr);
    p->setParameter(1, 0.0f);
    p->resume();
    std::vector<float> quiet(512, 0.0f);
    p->process(quiet.data(), nullptr, 512);
    p->process(quiet.data(), nullptr, 488);
    p->capture().automation.clear();
    p->setParameter(1, 1.0f);
    ASSERT_FALSE(p->capture().automation.empty());
    for (const host::AutomationRecord& a : p->capture().automation) EXPECT_EQ(a.sample, 512);
    bool decayReset = false;
    for (const host::AutomationRecord& a : p->capture().automation) decayReset |= a.index == 27 && a.value == 0.02f;
    EXPECT_TRUE(decayReset);
}

// MIDI sent to the plug-in comes back through its thru path; each event's time
// is the start of the block that handed it over plus its deltaFrames, for any
// block length. Events timed past their block come back in the block that
// holds their time.
TEST(HostedPluginTest, EventTimesAreBlockStartPlusDeltaFrames) {
    auto m = loadPlugin();
    auto p = open(*m, 44100, 512);
    ASSERT_NE(p, nullptr);
    p->resume();
    const int32_t blocks[] = {512, 7, 300, 1, 512, 129};
    std::vector<float> quiet(512, 0.0f);
    std::vector<int64_t> expected;
    int k = 0;
    for (const int32_t frames : blocks) {
        const int32_t deltas[] = {0, frames - 1, frames + 2000};  // beyond the block, as note-offs are
        std::vector<VstMidiEvent> in;
        for (const int32_t d : deltas) {
            in.push_back(midi(d, 0xB0, 7, static_cast<uint8_t>(k++ % 128)));  // controllers always pass
            expected.push_back(p->position() + d);
        }
        p->sendMidi(in);
        p->process(quiet.data(), nullptr, frames);
    }
    for (int b = 0; b < 8; ++b) p->process(quiet.data(), nullptr, 512);
    const auto& events = p->capture().events;
    ASSERT_EQ(events.size(), expected.size());
    for (const host::CapturedEvent& e : events) {
        ASSERT_LT(e.data2, expected.size());
        EXPECT_EQ(e.sample, expected[e.data2]) << int(e.data2);
        EXPECT_EQ(e.sample, e.blockStart + e.deltaFrames);
        EXPECT_EQ(e.status, 0xB0);
        EXPECT_EQ(e.reserved1, 99);  // the plug-in's mark on passed-through input
    }
}

TEST(HostedPluginTest, MonoTakesFeedSilenceToTheSecondInput) {
    auto m = loadPlugin();
    auto p = open(*m);
    ASSERT_NE(p, nullptr);
    p->setParameter(1, 0.0f);
    p->setParameter(3, 1.0f);  // the plug-in listens to input 2
    p->resume();
    std::vector<float> loud(512);
    for (size_t i = 0; i < loud.size(); ++i) loud[i] = (i / 20) % 2 ? 0.8f : -0.8f;
    for (int b = 0; b < 200; ++b) p->process(loud.data(), nullptr, 512);
    for (const host::CapturedEvent& e : p->capture().events) EXPECT_NE(e.status & 0xF0, 0x90) << e.sample;
}

// The latency a plug-in reports is read from its record whenever asked, so a
// change it announces through audioMasterIOChanged is seen at once.
TEST(HostedPluginTest, ReadsTheInitialDelayAgainAfterTheIoChangedCall) {
    auto m = loadPlugin(FAKE_PLUGIN_LATENCY);
    ASSERT_NE(m, nullptr);
    std::string error;
    auto p = host::HostedPlugin::create(*m, host::HostSettings{}, error);
    ASSERT_NE(p, nullptr) << error;
    EXPECT_EQ(p->initialDelay(), 64);
    EXPECT_EQ(p->capture().ioChangedCalls, 0);
    const struct {
        float value;
        int32_t delay;
    } changes[] = {{0.5f, 500}, {0.0f, 0}, {0.128f, 128}};
    int64_t calls = 0;
    for (const auto& c : changes) {
        p->setParameter(0, c.value);
        EXPECT_EQ(p->capture().ioChangedCalls, ++calls);
        EXPECT_EQ(p->initialDelay(), c.delay) << c.value;
    }
    EXPECT_EQ(p->answer(audioMasterIOChanged, 0, 0, nullptr, 0), 1);
}
