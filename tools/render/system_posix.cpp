#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "tools/render/system.h"

namespace render {

std::unique_ptr<PluginModule> PluginModule::load(const std::string& path, std::string& error) {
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
    if (!entry) entry = dlsym(handle, "main");
    module->entry_ = reinterpret_cast<PluginEntry>(entry);
    return module;
}

PluginModule::~PluginModule() {
    if (handle_) dlclose(handle_);
}

std::string executableDirectory() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    std::string path(buf, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

const char* pluginFileName() { return "TamborixFREE.so"; }

bool stderrIsTerminal() { return isatty(fileno(stderr)) != 0; }

int processId() { return static_cast<int>(getpid()); }

}  // namespace render
