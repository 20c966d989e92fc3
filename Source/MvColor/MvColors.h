#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"

// The byte-order code of the running machine, worked out on the first call.
MV_EXPORT int32_t GetHostByteOrder();
