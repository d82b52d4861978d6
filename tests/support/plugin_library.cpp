/*
 * Holds a module open for the object's lifetime; a failed load leaves a null handle and an error
 * text, and symbol then returns null.
 */
#include "support/plugin_library.h"

#if defined(_WIN32)
#include <windows.h>

PluginLibrary::PluginLibrary(const char* path) {
    handle = LoadLibraryA(path);
    if (!handle) lastError = "LoadLibrary failed with error " + std::to_string(GetLastError()) + " for " + path;
}

PluginLibrary::~PluginLibrary() {
    if (handle) FreeLibrary(static_cast<HMODULE>(handle));
}

void* PluginLibrary::symbol(const char* name) const {
    return handle ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name)) : nullptr;
}

#else
#include <dlfcn.h>

PluginLibrary::PluginLibrary(const char* path) {
    // RTLD_NOW makes an unresolved function fail here rather than at its first call.
    handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) lastError = dlerror();
}

PluginLibrary::~PluginLibrary() {
    // Pointers obtained through symbol must not be used after this.
    if (handle) dlclose(handle);
}

void* PluginLibrary::symbol(const char* name) const { return handle ? dlsym(handle, name) : nullptr; }
#endif
