// The module's exported entry, declared for in-process callers such as tests.
#pragma once

#include "platform/vst2/aeffect.h"

extern "C" AEffect* VSTPluginMain(audioMasterCallback audioMaster);
