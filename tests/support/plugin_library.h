// A built plug-in file opened the way a host opens it (dlopen on Linux,
// LoadLibrary on Windows), for tests that drive it only through its exports.
#pragma once

#include <string>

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

private:
    void* handle = nullptr;
    std::string lastError;
};
