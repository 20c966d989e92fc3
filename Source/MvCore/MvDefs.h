#pragma once

#include <bit>
#include <cstdint>

// Types thrown or cast across a shared-library boundary keep default visibility.
#if defined(_WIN32)
#define MV_EXPORT __declspec(dllexport)
#else
#define MV_EXPORT __attribute__((visibility("default")))
#endif

#if defined(__GNUC__)
#define MV_PRINTF_FORMAT(fmtIndex, argIndex) __attribute__((format(printf, fmtIndex, argIndex)))
#else
#define MV_PRINTF_FORMAT(fmtIndex, argIndex)
#endif

// Four-character code, first character in the most significant byte: MV_FOURCC('L','a','b',' ').
#define MV_FOURCC(a, b, c, d) \
    (int32_t((uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | \
             (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d))))

// Byte-order codes of binary data (UTF-16 units, stream values, ICC data).
constexpr int32_t kMvBigEndian = 0;
constexpr int32_t kMvLittleEndian = 1;
// The byte order of this machine.
constexpr int32_t kMvHostByteOrder = std::endian::native == std::endian::little ? kMvLittleEndian : kMvBigEndian;
