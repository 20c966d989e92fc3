/*
 * Keeps the installed cast in one atomic, so threads reading it also see what the installer wrote
 * earlier.
 */
#include "MvColor/ICC/MvICCMaxTrafoModule.h"

#include <atomic>

namespace {

std::atomic<MvICCMaxTrafoModuleCast> gCast{nullptr};

}  // namespace

void SetICCMaxTrafoModuleCast(MvICCMaxTrafoModuleCast cast) { gCast.store(cast, std::memory_order_release); }

MvICCMaxTrafoModuleCast GetICCMaxTrafoModuleCast() { return gCast.load(std::memory_order_acquire); }
