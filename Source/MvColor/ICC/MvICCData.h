#pragma once

#include <cstdint>
#include <cstring>

#include "MvCore/MvError.h"

// Loads and stores of the numbers in ICC data. ICC files are big-endian; tag data held in
// host order is read with the host forms. Every access goes through memcpy, so data at
// any alignment is fine.
namespace MvICCData {

inline uint16_t LoadBE16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t LoadBE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline void StoreBE16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
inline void StoreBE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
inline uint16_t LoadHost16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline uint32_t LoadHost32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void StoreHost16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
inline void StoreHost32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Swaps one value in place.
inline void Swap16At(uint8_t* p)
{
    const uint8_t t = p[0];
    p[0] = p[1];
    p[1] = t;
}
inline void Swap32At(uint8_t* p)
{
    uint8_t t = p[0];
    p[0] = p[3];
    p[3] = t;
    t = p[1];
    p[1] = p[2];
    p[2] = t;
}

// Raises 3 for a negative offset or length and 31 when [offset, offset + n) passes the
// end of a block of length bytes; sums in 64 bits, so no operand can wrap the test.
inline void CheckRange(int64_t length, int64_t offset, int64_t n)
{
    if (offset < 0 || n < 0)
        MV_RAISE(ArgErr, nullptr);
    if (offset > length || n > length - offset)
        MV_RAISE(InvalidICCTag, nullptr);
}

}  // namespace MvICCData
