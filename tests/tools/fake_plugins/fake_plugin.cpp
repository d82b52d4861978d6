// Plug-in files that load but are not usable VST 2.4 effects, for the
// renderer's error paths. FAKE_KIND selects which fault this build has.
#include <cstring>

#include "platform/vst2/aeffect.h"

#define FAKE_NO_ENTRY 0
#define FAKE_BAD_MAGIC 1
#define FAKE_OLD_VERSION 2
#define FAKE_REFUSES 3

#if FAKE_KIND == FAKE_NO_ENTRY
extern "C" __attribute__((visibility("default"))) int notAPlugin() { return 1; }
#else
namespace {

VstIntPtr VSTCALLBACK dispatcher(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == effGetVstVersion ? 2300 : 0;
}
void VSTCALLBACK process(AEffect*, float**, float**, VstInt32) {}
void VSTCALLBACK setParameter(AEffect*, VstInt32, float) {}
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
    e.flags = effFlagsCanReplacing;
    return e;
}();

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback) {
    return FAKE_KIND == FAKE_REFUSES ? nullptr : &effect;
}
#endif
