// A built plug-in file opened the way a host opens it (dlopen on Linux,
// LoadLibrary on Windows), for tests that drive it only through its exports.
#pragma once

#include <string>

#include "platform/vst2/aeffect.h"

class PluginLibrary {
public:
    explicit PluginLibrary(const char* path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    bool isOpen() const { return handle != nullptr; }
    const std::string& error() const { return lastError; }
    // The exported function `name`, or null.
    void* symbol(const char* name) const;
    // Calls the exported VSTPluginMain with `host`, as a host does; null when
    // the entry is missing or refuses.
    AEffect* createEffect(audioMasterCallback host) const {
        auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(symbol("VSTPluginMain"));
        return entry ? entry(host) : nullptr;
    }

private:
    void* handle = nullptr;
    std::string lastError;
};
