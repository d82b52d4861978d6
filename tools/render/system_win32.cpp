#include <windows.h>
#include <io.h>
#include <process.h>

#include <cstdio>
#include <string>

#include "tools/render/system.h"

namespace render {

namespace {

std::wstring widen(const std::string& s) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w(n > 0 ? static_cast<size_t>(n) : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), n);
    if (!w.empty()) w.pop_back();
    return w;
}

std::string narrow(const std::wstring& w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, s.data(), n, nullptr, nullptr);
    if (!s.empty()) s.pop_back();
    return s;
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
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

std::string executableDirectory() {
    wchar_t buf[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return ".\\";
    std::string path = narrow(std::wstring(buf, n));
    return path.substr(0, path.find_last_of("\\/") + 1);
}

const char* pluginFileName() { return "TamborixFREE.dll"; }

bool stderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

int processId() { return _getpid(); }

}  // namespace render
