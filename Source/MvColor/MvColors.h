#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"

// Byte-order codes of binary data (UTF-16 units, stream values, ICC data).
constexpr int32_t kMvBigEndian = 0;
constexpr int32_t kMvLittleEndian = 1;

// The byte-order code of the running machine, worked out on the first call.
MV_EXPORT int32_t GetHostByteOrder();
