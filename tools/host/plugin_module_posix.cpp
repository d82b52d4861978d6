/*
 * Opens a module through the dynamic loader and looks up its entry; the handle stays with the
 * PluginModule until its destructor closes it.
 */
#include <dlfcn.h>

#include "tools/host/plugin_module.h"

namespace host {

std::unique_ptr<PluginModule> PluginModule::load(const std::string& path, std::string& error) {
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : "cannot load";
        return nullptr;
    }
    std::unique_ptr<PluginModule> module(new PluginModule);
    module->handle_ = handle;
    module->path_ = path;
    void* entry = dlsym(handle, "VSTPluginMain");
    // Finding neither name leaves entry_ null, which still counts as a successful load.
    if (!entry) entry = dlsym(handle, "main");
    module->entry_ = reinterpret_cast<PluginEntry>(entry);
    return module;
}

PluginModule::~PluginModule() {
    if (handle_) dlclose(handle_);
}

void* PluginModule::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace host
