/*
 * Opens a module through the Windows loader, taking its path as UTF-8, and keeps the handle until
 * the destructor frees it.
 */
#include <windows.h>

#include <string>

#include "tools/host/plugin_module.h"

namespace host {

namespace {

std::wstring widen(const std::string& s) {
    // A length of -1 makes the count include the terminating zero: "a.dll" gives 6, and the last
    // element is popped to leave 5. A failed conversion gives 0 and an empty string.
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w(n > 0 ? static_cast<size_t>(n) : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), n);
    if (!w.empty()) w.pop_back();
    return w;
}

}  // namespace

std::unique_ptr<PluginModule> PluginModule::load(const std::string& path, std::string& error) {
    HMODULE handle = LoadLibraryW(widen(path).c_str());
    if (!handle) {
        error = "cannot load (Windows error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    std::unique_ptr<PluginModule> module(new PluginModule);
    module->handle_ = handle;
    module->path_ = path;
    FARPROC entry = GetProcAddress(handle, "VSTPluginMain");
    if (!entry) entry = GetProcAddress(handle, "main");
    module->entry_ = reinterpret_cast<PluginEntry>(reinterpret_cast<void*>(entry));
    return module;
}

PluginModule::~PluginModule() {
    // Pointers from entry() or symbol() must not be used after this.
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

void* PluginModule::symbol(const char* name) const {
    return handle_ ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name)) : nullptr;
}

}  // namespace host
