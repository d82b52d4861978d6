// The built Tamborix Studio file loaded the way a host loads it, driven only
// through its exported entry and the dispatcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/vst2/aeffect.h"
#include "support/exported_symbols.h"
#include "support/module_tls.h"
#include "tools/host/plugin_module.h"

namespace {

VstIntPtr hostRate = 48000;
int ioChangedCalls = 0;

VstIntPtr VSTCALLBACK studioHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    if (opcode == audioMasterVersion) return 2400;
    if (opcode == audioMasterGetSampleRate) return hostRate;
    if (opcode == audioMasterIOChanged) ++ioChangedCalls;
    return 0;
}

using Entry = AEffect* (*)(audioMasterCallback);

std::string text(AEffect* fx, VstInt32 opcode) {
    char buf[128] = {};
    fx->dispatcher(fx, opcode, 0, 0, buf, 0.0f);
    return buf;
}

}  // namespace

TEST(StudioFile, BothEntryNamesMakeTamborixStudio) {
    std::string error;
    const auto lib = host::PluginModule::load(TAMBORIX_STUDIO_PATH, error);
    ASSERT_NE(lib, nullptr) << error;
    for (const char* name : {"VSTPluginMain", "main"}) {
        SCOPED_TRACE(name);
        auto entry = reinterpret_cast<Entry>(lib->symbol(name));
        ASSERT_NE(entry, nullptr);
        AEffect* fx = entry(studioHost);
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->magic, kEffectMagic);
        EXPECT_EQ(fx->uniqueID, fourCharCode('K', 'B', 'R', 'S'));
        EXPECT_EQ(fx->numParams, 31);
        EXPECT_EQ(fx->numPrograms, 16);
        EXPECT_EQ(fx->flags & (effFlagsCanReplacing | effFlagsHasEditor), effFlagsCanReplacing | effFlagsHasEditor);
        EXPECT_EQ(text(fx, effGetEffectName), "Tamborix Studio");
        EXPECT_EQ(text(fx, effGetVendorString), "Corvinthal");
        fx->dispatcher(fx, effClose, 0, 0, nullptr, 0.0f);
    }
#if defined(_WIN32)
    EXPECT_EQ(lib->symbol("VSTPluginMain"), lib->symbol("main"));
#endif
}

// The look-ahead as the host reads it, 30 ms at the host's rate, and the
// host told when a new rate changes it.
TEST(StudioFile, ReportsItsLatencyThroughTheEffectRecord) {
    std::string error;
    const auto lib = host::PluginModule::load(TAMBORIX_STUDIO_PATH, error);
    ASSERT_NE(lib, nullptr) << error;
    hostRate = 48000;
    ioChangedCalls = 0;
    AEffect* fx = lib->createEffect(studioHost);
    ASSERT_NE(fx, nullptr);
    fx->dispatcher(fx, effOpen, 0, 0, nullptr, 0.0f);
    fx->dispatcher(fx, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    fx->dispatcher(fx, effMainsChanged, 0, 1, nullptr, 0.0f);
    EXPECT_EQ(fx->initialDelay, 1440);
    EXPECT_EQ(ioChangedCalls, 1);  // from the 44.1 kHz it had before it knew the rate
    fx->dispatcher(fx, effMainsChanged, 0, 0, nullptr, 0.0f);
    hostRate = 96000;
    fx->dispatcher(fx, effSetSampleRate, 0, 0, nullptr, 96000.0f);
    fx->dispatcher(fx, effMainsChanged, 0, 1, nullptr, 0.0f);
    EXPECT_EQ(fx->initialDelay, 2880);
    EXPECT_EQ(ioChangedCalls, 2);
    fx->dispatcher(fx, effClose, 0, 0, nullptr, 0.0f);
}

#if !defined(_WIN32)
// Only the entry is exported: nothing of its state, the crosstalk level its
// instances share included, can meet Tamborix FREE's in one host process.
// (The DLL's export table is checked with objdump outside Wine.)
TEST(StudioFile, ExportsNothingButItsEntry) {
    EXPECT_EQ(exportedSymbols(TAMBORIX_STUDIO_PATH), (std::vector<std::string>{"VSTPluginMain", "main"}));
}

TEST(StudioFile, HoldsNoThreadLocals) {
    bool holds = true;
    std::string error;
    ASSERT_TRUE(moduleHoldsThreadLocals(TAMBORIX_STUDIO_PATH, holds, error)) << error;
    EXPECT_FALSE(holds);
}
#endif
