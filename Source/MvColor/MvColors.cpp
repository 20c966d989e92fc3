/*
 * Derives the host byte order from the first byte of a 16-bit 1 and caches it.
 */
#include "MvColor/MvColors.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<int32_t> gHostByteOrder{-1};  // -1: not worked out yet

}  // namespace

int32_t GetHostByteOrder()
{
    int32_t order = gHostByteOrder.load(std::memory_order_relaxed);
    if (order < 0) {
        const uint16_t probe = 1;
        unsigned char first = 0;
        std::memcpy(&first, &probe, 1);
        order = first == 1 ? kMvLittleEndian : kMvBigEndian;
        // Racing threads store the same value, so relaxed ordering suffices.
        gHostByteOrder.store(order, std::memory_order_relaxed);
    }
    return order;
}
