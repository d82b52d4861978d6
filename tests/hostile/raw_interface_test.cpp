// The built plug-in file driven only through its exported entry and the
// AEffect record, as a careless or probing host drives it: every opcode with
// null pointers and extreme arguments, parameters through the record's own
// entries, process calls on a suspended effect.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/vst2/aeffect.h"
#include "tools/host/plugin_module.h"

namespace {

VstIntPtr VSTCALLBACK probingHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    if (opcode == audioMasterVersion) return 2400;
    if (opcode == audioMasterGetSampleRate) return 48000;
    return 0;
}

struct RawPlugin : ::testing::Test {
    std::string loadError;
    std::unique_ptr<host::PluginModule> lib = host::PluginModule::load(TAMBORIX_PLUGIN_PATH, loadError);
    AEffect* fx = nullptr;
    void SetUp() override {
        ASSERT_NE(lib, nullptr) << loadError;
        fx = lib->createEffect(probingHost);
        ASSERT_NE(fx, nullptr);
        ASSERT_EQ(fx->magic, kEffectMagic);
        fx->setParameter(fx, 20, 1.0f);  // the defaults marker: no file is read
    }
    void TearDown() override {
        if (fx) fx->dispatcher(fx, effClose, 0, 0, nullptr, 0.0f);
    }
    void processSilence(VstInt32 frames) {
        std::vector<float> a(static_cast<size_t>(frames)), b(a.size()), c(a.size()), d(a.size());
        float* in[2] = {a.data(), b.data()};
        float* out[2] = {c.data(), d.data()};
        fx->processReplacing(fx, in, out, frames);
    }
};

// Opcodes the editor owns are left to the editor tests: they open windows.
bool opensWindows(VstInt32 opcode) { return opcode == effEditOpen || opcode == effEditClose; }

}  // namespace

// Every opcode up to well past the last defined one, with a null pointer and
// with a zeroed buffer larger than any record an opcode writes, and with index
// and value at their extremes: no crash, and the effect still works after.
TEST_F(RawPlugin, EveryOpcodeWithNullAndExtremeArguments) {
    const VstInt32 indices[] = {0, -1, 30, 31, INT32_MAX, INT32_MIN};
    const VstIntPtr values[] = {0, -1, 1, 15, 16, INTPTR_MAX, INTPTR_MIN};
    const float opts[] = {0.0f, NAN, INFINITY, -1.0f, FLT_MAX};
    for (VstInt32 opcode = 0; opcode < 128; ++opcode) {
        if (opcode == effClose || opensWindows(opcode)) continue;
        for (VstInt32 index : indices)
            for (VstIntPtr value : values)
                for (float opt : opts) {
                    fx->dispatcher(fx, opcode, index, value, nullptr, opt);
                    alignas(16) char buffer[1024] = {};
                    // Only the opcodes that take a pointer to a text or a record get
                    // the buffer; the event-list opcode gets an empty list.
                    if (opcode == effProcessEvents) {
                        VstEvents empty{};
                        fx->dispatcher(fx, opcode, index, value, &empty, opt);
                    } else if (opcode != effSetChunk && opcode != effSetSpeakerArrangement) {
                        fx->dispatcher(fx, opcode, index, value, buffer, opt);
                        EXPECT_NE(std::memchr(buffer, 0, sizeof buffer), nullptr) << opcode;
                    }
                }
        if (opcode == effMainsChanged) fx->dispatcher(fx, effMainsChanged, 0, 1, nullptr, 0.0f);
    }
    fx->dispatcher(fx, effMainsChanged, 0, 1, nullptr, 0.0f);
    processSilence(512);
    char name[64] = {};
    EXPECT_EQ(fx->dispatcher(fx, effGetEffectName, 0, 0, name, 0.0f), 1);
    EXPECT_STREQ(name, "Tamborix FREE");
}

// Parameters through the record's own entries with indices and values no
// host should send; processing while suspended and before any resume.
TEST_F(RawPlugin, ParametersAndProcessingOutOfOrder) {
    processSilence(64);  // before any resume
    for (VstInt32 index : {-5, 0, 8, 13, 28, 31, 1000}) {
        for (float v : {NAN, -INFINITY, INFINITY, -1e30f, 1e30f, 1e-40f}) {
            fx->setParameter(fx, index, v);
            float back = fx->getParameter(fx, index);
            if (index >= 31 || index < 0) {
                EXPECT_EQ(back, 0.0f);
            }
        }
    }
    fx->dispatcher(fx, effMainsChanged, 0, 0, nullptr, 0.0f);
    processSilence(300);  // suspended
    fx->dispatcher(fx, effMainsChanged, 0, 1, nullptr, 0.0f);
    processSilence(1);
    for (VstIntPtr program : {VstIntPtr{-1}, VstIntPtr{16}, INTPTR_MAX, INTPTR_MIN}) {
        fx->dispatcher(fx, effSetProgram, 0, program, nullptr, 0.0f);
        EXPECT_GE(fx->dispatcher(fx, effGetProgram, 0, 0, nullptr, 0.0f), 0);
        EXPECT_LT(fx->dispatcher(fx, effGetProgram, 0, 0, nullptr, 0.0f), 16);
    }
    char longName[200];
    std::memset(longName, 'n', sizeof longName);
    longName[199] = 0;
    fx->dispatcher(fx, effSetProgramName, 0, 0, longName, 0.0f);
    char back[64] = {};
    fx->dispatcher(fx, effGetProgramName, 0, 0, back, 0.0f);
    EXPECT_EQ(std::strlen(back), 23u);
}

// Keys forwarded by a host with modifier values no host should send, and
// characters of every kind, while the editor is open (off screen: no parent).
TEST_F(RawPlugin, EditorKeysWithWildModifiers) {
    ASSERT_EQ(fx->dispatcher(fx, effEditOpen, 0, 0, nullptr, 0.0f), 1);
    const float modifiers[] = {0.0f, 1.0f, 8.0f, NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 3e9f};
    const VstInt32 characters[] = {0, '4', 'x', -1, 0x10FFFF, INT32_MIN, INT32_MAX};
    const VstIntPtr keys[] = {0, 1, 4, 6, 19, 22, 99, -1, INTPTR_MAX};
    for (float m : modifiers)
        for (VstInt32 c : characters)
            for (VstIntPtr k : keys) {
                fx->dispatcher(fx, effEditKeyDown, c, k, nullptr, m);
                fx->dispatcher(fx, effEditKeyUp, c, k, nullptr, m);
            }
    fx->dispatcher(fx, effEditIdle, 0, 0, nullptr, 0.0f);
    fx->dispatcher(fx, effEditClose, 0, 0, nullptr, 0.0f);
    fx->dispatcher(fx, effEditClose, 0, 0, nullptr, 0.0f);  // closed twice
    fx->dispatcher(fx, effEditIdle, 0, 0, nullptr, 0.0f);   // idle while closed
}
