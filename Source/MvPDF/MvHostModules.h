#pragma once

#include "MvCore/MvDefs.h"

// The modules a host registers with the process-wide module manager: the library's
// stream filters ("FlateDecode", "LZWDecode", ...) as internal modules of type
// "MvFilter". The PDF reader and the ICC tools then make them by name. Registering
// again replaces the entries.
MV_EXPORT void MvRegisterHostModules();
