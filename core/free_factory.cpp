// Tamborix FREE's effect, for the shared entry (core/entry.cpp).
#include <new>

#include "core/again.h"
#include "core/plugin_factory.h"

AudioEffect* createPluginEffect(audioMasterCallback audioMaster) { return new (std::nothrow) AGain(audioMaster); }
