// A test plug-in whose function fails with an MvError that the host catches.
#include "MvCore/MvError.h"

extern "C" {

MV_EXPORT void MvTestPluginFail(int code) { MV_RAISE_CODE(code, "raised in the plug-in"); }

MV_EXPORT int MvTestPluginCount()
{
    static int count = 0;
    return ++count;
}

}  // extern "C"
