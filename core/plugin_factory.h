// The one thing the two plug-in modules do differently: which effect their
// entry makes. Each module links exactly one definition (Tamborix FREE's is in
// core/free_factory.cpp, Tamborix Studio's in studio/studio_factory.cpp).
#pragma once

#include "platform/vst2/audioeffect.h"

// A new effect bound to the host, after the entry has checked that the host
// speaks VST 2; null when there is no memory.
AudioEffect* createPluginEffect(audioMasterCallback audioMaster);
