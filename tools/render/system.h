// The few operating-system services the renderer needs, behind one seam:
// loading a plug-in module and finding its entry, where the executable lives,
// whether standard error is a terminal. One implementation file per system.
#pragma once

#include <memory>
#include <string>

#include "platform/vst2/aeffect.h"

namespace render {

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
    const std::string& path() const { return path_; }

private:
    PluginModule() = default;
    void* handle_ = nullptr;
    PluginEntry entry_ = nullptr;
    std::string path_;
};

// The folder holding the running executable, with a trailing separator.
std::string executableDirectory();
// File name of the plug-in module as built on this system.
const char* pluginFileName();
bool stderrIsTerminal();
int processId();

}  // namespace render
