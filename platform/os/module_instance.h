// The Windows instance handle of the module our code runs in: the plug-in DLL's
// (recorded by its load hook), or the program's own when the code is linked
// into a program such as a test. Resources are looked up through it.
#pragma once

void recordModuleInstance(void* instance);
void* moduleInstance();
