// The built DLL, loaded the way a Windows host loads it: Save Default writes
// the defaults file into the machine's ProgramData folder in text mode (CRLF),
// and a new instance loads it at its startup check. The file is the machine's
// real one, so these tests run alone and remove it afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "params/parameters.h"
#include "platform/vst2/aeffect.h"
#include "tools/host/plugin_module.h"

namespace fs = std::filesystem;

namespace {

// Answers the two questions given a real value here, 2400 for VST 2.4 and a 44100 Hz rate; every
// other opcode gets 0.
VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    if (opcode == audioMasterVersion) return 2400;
    if (opcode == audioMasterGetSampleRate) return 44100;
    return 0;
}

fs::path programDataFolder() {
    char value[MAX_PATH + 1] = {};
    // The call returns the length without the terminator, 0 when the variable is missing, or the
    // needed size when the buffer is too small. Both failures become an empty path, which SetUp
    // must reject before it builds the path it deletes.
    const DWORD n = GetEnvironmentVariableA("ProgramData", value, sizeof value);
    return n > 0 && n < sizeof value ? fs::path(value) : fs::path();
}

class DefaultsThroughTheDll : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(lib, nullptr) << loadError;
        entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(lib->symbol("VSTPluginMain"));
        ASSERT_NE(entry, nullptr);
        const fs::path base = programDataFolder();
        ASSERT_FALSE(base.empty());
        vendor = base / "Corvinthal";
        file = vendor / "Tamborix" / "TamborixFree.dat";
        // Removes the whole vendor folder, so a file left by an earlier run can neither satisfy
        // waitForFile nor be loaded as defaults.
        fs::remove_all(vendor);
    }
    void TearDown() override {
        // Instances close while lib still holds the module, and before the folder goes, since a
        // writer thread still running could put the file back.
        for (AEffect* fx : effects) fx->dispatcher(fx, effClose, 0, 0, nullptr, 0.0f);
        std::error_code ec;
        fs::remove_all(vendor, ec);
    }
    AEffect* open() {
        AEffect* fx = entry(host);
        if (!fx) return nullptr;
        // Recorded before the first dispatcher call, so TearDown closes it however the test ends.
        effects.push_back(fx);
        fx->dispatcher(fx, effOpen, 0, 0, nullptr, 0.0f);
        fx->dispatcher(fx, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        fx->dispatcher(fx, effSetBlockSize, 0, 512, nullptr, 0.0f);
        fx->dispatcher(fx, effMainsChanged, 0, 1, nullptr, 0.0f);
        return fx;
    }
    // Feeds silence in blocks no longer than the 512 announced in open: 1002 frames run as 512 and
    // then 490.
    static void process(AEffect* fx, int frames) {
        std::vector<float> in0(512), in1(512), out0(512), out1(512);
        float* ins[2] = {in0.data(), in1.data()};
        float* outs[2] = {out0.data(), out1.data()};
        for (; frames > 0; frames -= 512) fx->processReplacing(fx, ins, outs, std::min(frames, 512));
    }
    // Save Default is written by the instance's writer thread, soon after the
    // sample that served the request.
    bool waitForFile() const {
        // Waits about five seconds at most. Only existence is checked, so reading straight
        // afterwards counts on the file appearing complete.
        for (int i = 0; i < 500; ++i) {
            if (fs::exists(file)) return true;
            Sleep(10);
        }
        return false;
    }
    std::string fileBytes() const {
        // Binary mode keeps the carriage returns the tests count; a missing file yields an empty
        // string.
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Must stay declared before lib, whose initialiser passes it to load; members are initialised
    // in declaration order.
    std::string loadError;

    std::unique_ptr<host::PluginModule> lib = host::PluginModule::load(TAMBORIX_PLUGIN_PATH, loadError);
    AEffect* (*entry)(audioMasterCallback) = nullptr;
    std::vector<AEffect*> effects;
    fs::path vendor, file;
};

}  // namespace

TEST_F(DefaultsThroughTheDll, SaveDefaultWritesCrLfLinesIntoProgramData) {
    AEffect* fx = open();
    ASSERT_NE(fx, nullptr);
    fx->setParameter(fx, kHitMin, 0.5f);
    fx->setParameter(fx, kSsNote, 40.0f / 127.0f);
    fx->setParameter(fx, kSaveDefault, 1.0f);
    // Setting the parameter only files the request; nothing is written until audio is processed.
    EXPECT_FALSE(fs::exists(file));
    process(fx, 1);  // the request is served at the next sample
    ASSERT_TRUE(waitForFile()) << file.string();

    const std::string bytes = fileBytes();
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 21);
    // Equal counts rule out a doubled return: "\r\r\n" on each line would give 42.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 21);
    EXPECT_EQ(bytes.find("\n\r"), std::string::npos);
    EXPECT_EQ(bytes.compare(0, 16, "gain1;1.000000\r\n"), 0);
    // The leading line end ties the match to a whole line, not the tail of a longer name.
    EXPECT_NE(bytes.find("\r\nhitMin;0.500000\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\nssNote;0.314961\r\n"), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 22), "noiseReject;0.000000\r\n");
}

TEST_F(DefaultsThroughTheDll, NewInstanceLoadsTheSavedDefaults) {
    AEffect* first = open();
    ASSERT_NE(first, nullptr);
    first->setParameter(first, kHitMin, 0.5f);
    first->setParameter(first, kSsNote, 40.0f / 127.0f);
    first->setParameter(first, kSaveDefault, 1.0f);
    process(first, 1);
    ASSERT_TRUE(waitForFile());

    AEffect* second = open();
    ASSERT_NE(second, nullptr);
    // Opening alone loads nothing, although the file already exists.
    EXPECT_EQ(second->getParameter(second, kHitMin), 0.0f);
    EXPECT_EQ(second->getParameter(second, kDefaultsApplied), 0.0f);
    process(second, 1002);  // the startup check runs after 1000 samples outside strokes
    EXPECT_EQ(second->getParameter(second, kDefaultsApplied), 1.0f);
    EXPECT_FLOAT_EQ(second->getParameter(second, kHitMin), 0.5f);
    // Six decimals store 40/127 as 0.314961, about 3.7e-7 off, so the tolerance is half a unit of
    // the last place.
    EXPECT_NEAR(second->getParameter(second, kSsNote), 40.0f / 127.0f, 5e-7f);
    char display[64] = {};
    second->dispatcher(second, effGetParamDisplay, kSsNote, 0, display, 0.0f);
    EXPECT_STRNE(display, "");
}

TEST_F(DefaultsThroughTheDll, ClosingRightAfterASaveWritesItBeforeTheInstanceGoes) {
    AEffect* fx = open();
    ASSERT_NE(fx, nullptr);
    fx->setParameter(fx, kHitMin, 0.5f);
    fx->setParameter(fx, kSaveDefault, 1.0f);
    process(fx, 1);
    // Keeps TearDown from closing the same instance twice.
    effects.clear();
    fx->dispatcher(fx, effClose, 0, 0, nullptr, 0.0f);  // ends the writer thread, once it has written
    // There is no wait here: the file must be complete once effClose returns.
    EXPECT_NE(fileBytes().find("\r\nhitMin;0.500000\r\n"), std::string::npos);
}

TEST_F(DefaultsThroughTheDll, WithoutAFileANewInstanceKeepsItsProgram) {
    AEffect* fx = open();
    ASSERT_NE(fx, nullptr);
    process(fx, 1002);
    // Reads 1 without a file too, so it marks the check as done, not defaults as found.
    EXPECT_EQ(fx->getParameter(fx, kDefaultsApplied), 1.0f);
    EXPECT_EQ(fx->getParameter(fx, kHitMin), 0.0f);
    EXPECT_FALSE(fs::exists(vendor));
}
