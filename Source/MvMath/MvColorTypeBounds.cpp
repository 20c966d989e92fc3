/*
 * Holds one process-wide pointer, stored with release and loaded with acquire, so readers see the
 * struct filled.
 */
#include "MvMath/MvColorTypeBounds.h"

#include <atomic>

namespace {

std::atomic<const MvColorTypeBounds*> gColorTypeBounds{nullptr};

}  // namespace

void SetColorTypeBounds(const MvColorTypeBounds* bounds)
{
    gColorTypeBounds.store(bounds, std::memory_order_release);
}

const MvColorTypeBounds* GetColorTypeBounds() { return gColorTypeBounds.load(std::memory_order_acquire); }
