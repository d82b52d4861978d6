// Loads the built plug-in file the way a host does and drives it only through
// its exported entry and the dispatcher.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/vst2/aeffect.h"
#include "support/exported_symbols.h"
#include "support/module_tls.h"
#include "tools/host/plugin_module.h"

namespace {

std::vector<VstInt32> seenOpcodes;

VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    seenOpcodes.push_back(opcode);
    if (opcode == audioMasterVersion) return 2400;
    if (opcode == audioMasterGetSampleRate) return 48000;
    return 0;
}

using Entry = AEffect* (*)(audioMasterCallback);

struct PluginFile : ::testing::Test {
    std::string loadError;
    std::unique_ptr<host::PluginModule> lib = host::PluginModule::load(TAMBORIX_PLUGIN_PATH, loadError);
    AEffect* fx = nullptr;
    void SetUp() override {
        ASSERT_NE(lib, nullptr) << loadError;
        fx = lib->createEffect(quietHost);
        ASSERT_NE(fx, nullptr);
        fx->dispatcher(fx, effOpen, 0, 0, nullptr, 0.0f);
    }
    void TearDown() override {
        if (fx) fx->dispatcher(fx, effClose, 0, 0, nullptr, 0.0f);
    }
    std::string text(VstInt32 opcode, VstInt32 index = 0) {
        char buf[128] = {};
        fx->dispatcher(fx, opcode, index, 0, buf, 0.0f);
        return buf;
    }
};

}  // namespace

TEST_F(PluginFile, ExportsBothEntryNamesAtOneAddress) {
    void* a = lib->symbol("VSTPluginMain");
    void* b = lib->symbol("main");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
#if defined(_WIN32)
    // The module-definition file names one function twice.
    EXPECT_EQ(a, b);
#endif
    // On Linux `main` is a separate thunk; both must create a working effect.
    AEffect* other = reinterpret_cast<Entry>(b)(quietHost);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->uniqueID, 0x4B425257);
    other->dispatcher(other, effClose, 0, 0, nullptr, 0.0f);
}

#if !defined(_WIN32)
// (The DLL's export and import tables are checked with objdump outside Wine.)
TEST_F(PluginFile, ExportsNothingElse) {
    EXPECT_EQ(exportedSymbols(TAMBORIX_PLUGIN_PATH), (std::vector<std::string>{"VSTPluginMain", "main"}));
}

// A host loads the module at run time: a thread-local in it would be dynamic
// TLS in every host thread that calls in (and the leak checker of the
// sanitizer builds misreads that once the module was unloaded and loaded
// again, as the tools do with every take).
TEST_F(PluginFile, HoldsNoThreadLocals) {
    bool holds = true;
    std::string error;
    ASSERT_TRUE(moduleHoldsThreadLocals(TAMBORIX_PLUGIN_PATH, holds, error)) << error;
    EXPECT_FALSE(holds);
}
#endif

TEST_F(PluginFile, IdentityAndConfiguration) {
    EXPECT_EQ(fx->magic, kEffectMagic);
    EXPECT_EQ(fx->numInputs, 2);
    EXPECT_EQ(fx->numOutputs, 2);
    EXPECT_EQ(fx->numParams, 31);
    EXPECT_EQ(fx->numPrograms, 16);
    EXPECT_EQ(fx->flags & (effFlagsCanReplacing | effFlagsHasEditor), effFlagsCanReplacing | effFlagsHasEditor);
    EXPECT_EQ(fx->uniqueID, fourCharCode('K', 'B', 'R', 'W'));
    EXPECT_EQ(text(effGetEffectName), "Tamborix FREE");
    EXPECT_EQ(text(effGetProductString), "Tamborix FREE");
    EXPECT_EQ(text(effGetVendorString), "Corvinthal");
    EXPECT_EQ(fx->dispatcher(fx, effGetVendorVersion, 0, 0, nullptr, 0.0f), 1000);
    EXPECT_EQ(fx->dispatcher(fx, effGetVstVersion, 0, 0, nullptr, 0.0f), 2400);
    EXPECT_EQ(fx->dispatcher(fx, effGetPlugCategory, 0, 0, nullptr, 0.0f), kPlugCategUnknown);
    EXPECT_EQ(fx->dispatcher(fx, effCanBeAutomated, 30, 0, nullptr, 0.0f), 1);
    EXPECT_EQ(fx->dispatcher(fx, effGetChunk, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(fx->dispatcher(fx, 9999, 0, 0, nullptr, 0.0f), 0);
}

TEST_F(PluginFile, CanDoAnswers) {
    for (const char* yes : {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo", "sendVstEvents",
                            "sendVstMidiEvent"}) {
        char s[64];
        std::strcpy(s, yes);
        EXPECT_EQ(fx->dispatcher(fx, effCanDo, 0, 0, s, 0.0f), 1) << yes;
    }
    for (const char* no : {"bypass", "offline", "ReceiveVstEvents", ""}) {
        char s[64];
        std::strcpy(s, no);
        EXPECT_EQ(fx->dispatcher(fx, effCanDo, 0, 0, s, 0.0f), -1) << no;
    }
}

TEST_F(PluginFile, ParameterTextsAndValues) {
    EXPECT_EQ(text(effGetParamName, 0), "InL Scaler");
    EXPECT_EQ(text(effGetParamDisplay, 8), "D  ");
    EXPECT_EQ(text(effGetParamDisplay, 27), "0.018999");
    EXPECT_EQ(text(effGetParamLabel, 5), "velocity");
    fx->setParameter(fx, 7, 0.25f);
    EXPECT_FLOAT_EQ(fx->getParameter(fx, 7), 0.25f);
    EXPECT_EQ(text(effGetParamDisplay, 7), "0.250000");
    EXPECT_EQ(text(effGetProgramName), "Init 1");
}

TEST_F(PluginFile, EditorRectAndSilentOutputs) {
    ERect* rect = nullptr;
    EXPECT_EQ(fx->dispatcher(fx, effEditGetRect, 0, 0, &rect, 0.0f), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 269);
    EXPECT_EQ(rect->right, 524);

    fx->dispatcher(fx, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    fx->dispatcher(fx, effSetBlockSize, 0, 256, nullptr, 0.0f);
    fx->dispatcher(fx, effMainsChanged, 0, 1, nullptr, 0.0f);
    std::vector<float> in0(256, 0.5f), in1(256, -0.5f), out0(256, 1.0f), out1(256, 1.0f);
    float* ins[2] = {in0.data(), in1.data()};
    float* outs[2] = {out0.data(), out1.data()};
    fx->processReplacing(fx, ins, outs, 256);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(out0[i], 0.0f);
        EXPECT_EQ(out1[i], 0.0f);
    }
    fx->dispatcher(fx, effMainsChanged, 0, 0, nullptr, 0.0f);
}
