// findResource over the module's resources of type "DATA" (Windows). The
// resource compiler stores names in upper case and FindResource upper-cases
// the name it is given, so the lookup ignores case. The bytes stay mapped for
// as long as the module is loaded.
#include <windows.h>

#include "platform/gui/resources.h"
#include "platform/os/module_instance.h"

ResourceData findResource(const char* name) {
    // "#123" would ask for a numbered resource; ours all have names.
    if (!name || !*name || *name == '#') return {};
    HMODULE module = static_cast<HMODULE>(moduleInstance());
    HRSRC info = FindResourceA(module, name, "DATA");
    if (!info) return {};
    HGLOBAL loaded = LoadResource(module, info);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(module, info);
    if (!bytes || size == 0) return {};
    return {static_cast<const unsigned char*>(bytes), size};
}
