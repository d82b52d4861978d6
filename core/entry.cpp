// The module's exported entry, shared by both plug-ins: hosts find
// VSTPluginMain (and, older ones, main). What it makes is the module's factory.
#include "core/plugin_factory.h"

#if defined(_WIN32)
#define TAMBORIX_EXPORT extern "C" __declspec(dllexport)
#else
#define TAMBORIX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

TAMBORIX_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster);

AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    AudioEffect* effect = createPluginEffect(audioMaster);
    return effect ? effect->getAeffect() : nullptr;
}
