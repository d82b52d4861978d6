// Tamborix Studio's effect, for the shared entry (core/entry.cpp): its own
// defaults file beside Tamborix FREE's, then an instance.
#include <new>

#include "core/plugin_factory.h"
#include "persist/defaults_location.h"
#include "studio/studio_effect.h"

AudioEffect* createPluginEffect(audioMasterCallback audioMaster) {
    useDefaultsFileName("TamborixStudio.dat");
    return new (std::nothrow) StudioEffect(audioMaster);
}
