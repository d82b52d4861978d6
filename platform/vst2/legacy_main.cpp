// The legacy entry name `main`, built into the plug-in module only (a program
// linking the engine library keeps its own main).
#include "platform/vst2/entry_point.h"

#if defined(_WIN32)
#error "Windows exports main through the module-definition file"
#endif

#if !defined(_WIN32)
// The legacy name, bound by an assembler label: C++ reserves `main` for programs.
extern "C" __attribute__((visibility("default"))) AEffect* vstLegacyMain(audioMasterCallback audioMaster) __asm__("main");
AEffect* vstLegacyMain(audioMasterCallback audioMaster) { return VSTPluginMain(audioMaster); }
#endif
