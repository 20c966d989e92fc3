// A test plug-in with its own copy of the colour library: it exports plain C functions.
#include "MvCore/MvString.h"

extern "C" {

// The hash of the text by the plug-in's own string code.
MV_EXPORT uint32_t MvTestPluginHash(const char* text) { return MvString(text).GetHashCode(); }

// Counts its calls: a fresh load of the library starts again at 1.
MV_EXPORT int MvTestPluginCount()
{
    static int count = 0;
    return ++count;
}

}  // extern "C"
