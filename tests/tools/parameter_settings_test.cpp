// --set and --list-params against the built plug-in's own names and texts.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/render/parameter_settings.h"

using namespace render;

namespace {

// Resolves NAME=VALUE settings and prints the parameter list against a live instance of the
// plug-in, so the expected names, ranges and texts are its own. SetUp loads the module and creates
// the instance anew for each test; if either fails, the test body is not run. resolveSetting turns
// the text into an index, a value from 0 to 1 and the text shown for it, or else into an error.
struct Probe : ::testing::Test {
    std::unique_ptr<host::PluginModule> module;
    // Declared after the module, so it is destroyed first, while the plug-in's code is still
    // loaded.
    std::unique_ptr<host::HostedPlugin> probe;
    void SetUp() override {
        std::string error;
        module = host::PluginModule::load(TAMBORIX_PLUGIN_PATH, error);
        ASSERT_NE(module, nullptr) << error;
        host::HostSettings s;
        s.record = false;
        probe = host::HostedPlugin::create(*module, s, error);
        ASSERT_NE(probe, nullptr) << error;
    }
};

}  // namespace

// Names match in any case and with spaces around them, and an index works in place of a name.
// Velocities run from 1 to 127, so 64 becomes (64 - 1) / 126 = 0.5, while notes divide by 127. The
// prefix norm: passes the 0 to 1 value unconverted. An empty shown text is valid: some parameters
// have none.
TEST_F(Probe, ValuesInTheUnitsThePluginShows) {
    struct Case {
        const char* setting;
        int32_t index;
        float value;
        const char* shown;
    } cases[] = {
        {"Hit Note=40", 8, 40.0f / 127.0f, "E"},
        {"  hit min vel = 64 ", 5, 63.0f / 126.0f, "64"},
        {"SS Max Vel=1", 11, 0.0f, "1"},
        {"Hit Max Vel=127", 6, 1.0f, "127"},
        {"Auto Input=Off", 1, 0.0f, "Off"},
        {"Debug=on", 30, 1.0f, "On"},
        {"InL Scaler=2.5", 0, 0.375f, "2.500000"},
        {"SS Scaler=12", 23, 1.0f, "12.00000"},
        {"ScanTime=4", 28, 0.25f, "4"},
        {"Hit Decay=0.019", 27, 0.02f, "0.019000"},
        {"Short SS=0.005", 24, 0.005f, ""},
        {"26=norm:0.01", 26, 0.01f, ""},
        {"Hit Note=norm:1", 8, 1.0f, "G"},
        {"13=36", 13, 36.0f / 127.0f, "C"},
    };
    for (const Case& c : cases) {
        ParameterSetting s;
        std::string error;
        ASSERT_TRUE(resolveSetting(*probe, c.setting, s, error)) << c.setting << ": " << error;
        EXPECT_EQ(s.index, c.index) << c.setting;
        EXPECT_NEAR(s.value, c.value, 1e-6) << c.setting;
        EXPECT_EQ(s.shown, c.shown) << c.setting;
    }
}

// Each reason is only a fragment looked up in the message, so the wording around it may change.
// Two parameters share the name Internal, so it is refused with both indices, and 31 is one past
// the last index.
TEST_F(Probe, BadSettingsSayWhatIsWrong) {
    struct Case {
        const char* setting;
        const char* reason;
    } cases[] = {
        {"Internal=0.1", "names parameters 26 and 29"},
        {"Snare Wires=1", "unknown parameter \"Snare Wires\""},
        {"31=0.5", "no parameter 31"},
        {"Hit Max Vel=200", "out of range: 1 to 127"},
        {"Hit Max Vel=0", "out of range"},
        {"Hit Max Vel=64.5", "not one it can take"},
        {"Hit Note=128", "note number 0 to 127"},
        {"Hit Note=37.5", "note number"},
        {"Short SS=5", "takes 0 to 1"},
        {"Hit Curve=norm:1.5", "norm: takes 0 to 1"},
        {"Swap L & R=maybe", "not a number"},
        {"Hit Curve=On", "not a switch"},
        {"Hit Note", "NAME=VALUE"},
        {"=3", "unknown parameter"},
    };
    for (const Case& c : cases) {
        ParameterSetting s;
        std::string error;
        EXPECT_FALSE(resolveSetting(*probe, c.setting, s, error)) << c.setting;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.setting << " -> " << error;
    }
}

TEST_F(Probe, ListShowsIndexNameAndValueText) {
    const std::string list = listParameters(*probe);
    // Whole lines are compared, column padding and line end included. Parameter 26, which has no
    // text of its own, shows its value in brackets. Nothing is set beforehand, so these are the
    // values the plug-in starts with.
    for (const char* line : {"    0  InL Scaler    5.000000 scaler\n", "    1  Auto Input    On\n",
                             "    8  Hit Note      D note (38)\n", "   20  -             (0)\n",
                             "   26  Internal      (0)\n", "   28  ScanTime      2\n"})
        EXPECT_NE(list.find(line), std::string::npos) << line << list;
}
