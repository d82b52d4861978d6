// Plug-in files that load but are not usable VST 2.4 effects, for the
// renderer's error paths, and one usable effect with a latency. FAKE_KIND
// selects which this build is.
#include <cstring>

#include "platform/vst2/aeffect.h"

#define FAKE_NO_ENTRY 0
#define FAKE_BAD_MAGIC 1
#define FAKE_OLD_VERSION 2
#define FAKE_REFUSES 3
// A working effect that reports a latency of 64 samples; parameter 0 sets it
// to value * 1000 samples and tells the host (audioMasterIOChanged).
#define FAKE_LATENCY 4

#if FAKE_KIND == FAKE_NO_ENTRY
extern "C" __attribute__((visibility("default"))) int notAPlugin() { return 1; }
#else
namespace {

audioMasterCallback host = nullptr;

VstIntPtr VSTCALLBACK dispatcher(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    if (opcode == effGetVstVersion) return FAKE_KIND == FAKE_LATENCY ? 2400 : 2300;
    return 0;
}
void VSTCALLBACK process(AEffect*, float**, float**, VstInt32) {}
void VSTCALLBACK setParameter(AEffect* e, VstInt32 index, float value) {
    if (FAKE_KIND != FAKE_LATENCY || index != 0) return;
    e->initialDelay = static_cast<VstInt32>(value * 1000.0f);
    host(e, audioMasterIOChanged, 0, 0, nullptr, 0.0f);
}
float VSTCALLBACK getParameter(AEffect*, VstInt32) { return 0.0f; }

AEffect effect = [] {
    AEffect e;
    std::memset(&e, 0, sizeof e);
    e.magic = FAKE_KIND == FAKE_BAD_MAGIC ? 0x12345678 : kEffectMagic;
    e.dispatcher = dispatcher;
    e.process = process;
    e.processReplacing = process;
    e.setParameter = setParameter;
    e.getParameter = getParameter;
    e.numInputs = e.numOutputs = 2;
    e.numParams = 1;
    e.flags = effFlagsCanReplacing;
    e.initialDelay = FAKE_KIND == FAKE_LATENCY ? 64 : 0;
    return e;
}();

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback callback) {
    host = callback;
    return FAKE_KIND == FAKE_REFUSES ? nullptr : &effect;
}
#endif
