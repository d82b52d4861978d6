// A plug-in module file opened the way a host opens it (dlopen on Linux,
// LoadLibrary on Windows), with its exported entry.
#pragma once

#include <memory>
#include <string>

#include "platform/vst2/aeffect.h"

namespace host {

using PluginEntry = AEffect* (VSTCALLBACK*)(audioMasterCallback);

class PluginModule {
public:
    // Loads the module file; on failure returns null and says why in `error`.
    static std::unique_ptr<PluginModule> load(const std::string& path, std::string& error);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // VSTPluginMain, or the older name main; null when the module has neither.
    PluginEntry entry() const { return entry_; }
    // Any exported function by name, or null.
    void* symbol(const char* name) const;
    // Calls the entry with `callback`, as a host does: the plug-in's effect
    // record, or null when there is no entry or it refuses.
    AEffect* createEffect(audioMasterCallback callback) const { return entry_ ? entry_(callback) : nullptr; }
    const std::string& path() const { return path_; }

private:
    PluginModule() = default;
    void* handle_ = nullptr;
    PluginEntry entry_ = nullptr;
    std::string path_;
};

}  // namespace host
