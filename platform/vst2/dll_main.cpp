// The Windows load hook, built into the plug-in DLL only: it records the
// module's instance handle, through which the editor finds its pictures among
// the DLL's resources.
#include <windows.h>

#include "platform/os/module_instance.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD /*reason*/, LPVOID /*reserved*/) {
    recordModuleInstance(instance);
    return TRUE;
}
