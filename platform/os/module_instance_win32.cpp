#include "platform/os/module_instance.h"

#include <windows.h>

#include <atomic>

namespace {
// Written by the loader thread during DllMain, read later by GUI threads.
std::atomic<void*> recordedInstance{nullptr};
}  // namespace

void recordModuleInstance(void* instance) { recordedInstance.store(instance, std::memory_order_relaxed); }

void* moduleInstance() {
    void* instance = recordedInstance.load(std::memory_order_relaxed);
    return instance ? instance : static_cast<void*>(GetModuleHandleW(nullptr));
}
