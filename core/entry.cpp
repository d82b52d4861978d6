// The module's exported entry: hosts find VSTPluginMain (and, older ones, main).
#include "core/again.h"

#if defined(_WIN32)
#define TAMBORIX_EXPORT extern "C" __declspec(dllexport)
#else
#define TAMBORIX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

TAMBORIX_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster);

AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    AudioEffect* effect = new (std::nothrow) AGain(audioMaster);
    return effect ? effect->getAeffect() : nullptr;
}

