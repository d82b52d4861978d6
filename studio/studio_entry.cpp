// Tamborix Studio's exported entry: hosts find VSTPluginMain (and, older ones, main).
#include "studio/studio_effect.h"

#if defined(_WIN32)
#define TAMBORIX_EXPORT extern "C" __declspec(dllexport)
#else
#define TAMBORIX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

TAMBORIX_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster);

AEffect* VSTPluginMain(audioMasterCallback audioMaster) { return createStudioEffect(audioMaster); }
