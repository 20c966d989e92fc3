// A test plug-in without RegisterModules: it only takes the host's log stream.
#include "MvDevices/MvPluginHost.h"
#include "MvTools/MvDebug.h"

extern "C" void InitPlugin(MvPluginHost* host)
{
    MvPluginInit(host);
    DebugPrintf(0, "MvTestNoRegister writes into the host's log");
}
