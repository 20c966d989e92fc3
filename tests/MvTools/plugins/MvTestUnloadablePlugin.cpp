// A test plug-in that cannot be loaded: it needs a function no library defines, and the
// loader binds every symbol at load time.
#include "MvDevices/MvPluginHost.h"

extern "C" void MvTestFunctionNobodyDefines();

extern "C" void RegisterModules(MvRegisterModuleFn)
{
    MvTestFunctionNobodyDefines();
}
