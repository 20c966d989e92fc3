#pragma once

// The heap's work as a count: blocks and bytes handed out in the whole process, counted
// through the sanitizer runtime's allocation hooks (every test build has one). Unlike a
// time, a load on the machine does not change it, and work that grows faster than its
// input shows in the bytes it allocates, a reallocation per element among them.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc)(const volatile void*, size_t),
    void (*free)(const volatile void*)) __attribute__((weak));

namespace MvAllocationsDetail {
inline std::atomic<uint64_t> gBlocks{0};
inline std::atomic<uint64_t> gBytes{0};
inline void OnMalloc(const volatile void*, size_t bytes)
{
    gBlocks.fetch_add(1, std::memory_order_relaxed);
    gBytes.fetch_add(bytes, std::memory_order_relaxed);
}
inline void OnFree(const volatile void*) {}
}  // namespace MvAllocationsDetail

struct MvAllocationCount {
    uint64_t blocks = 0;
    uint64_t bytes = 0;
};

// Whether the process counts its allocations: false without a sanitizer runtime.
inline bool MvAllocationsCounted()
{
    static const bool counted = __sanitizer_install_malloc_and_free_hooks &&
        __sanitizer_install_malloc_and_free_hooks(&MvAllocationsDetail::OnMalloc, &MvAllocationsDetail::OnFree);
    return counted;
}

// The blocks and bytes allocated so far, in all threads since the count began.
inline MvAllocationCount MvAllocationsSoFar()
{
    MvAllocationsCounted();
    return {MvAllocationsDetail::gBlocks.load(), MvAllocationsDetail::gBytes.load()};
}

// The blocks and bytes that work allocated, in all threads while it ran.
template <class Work> MvAllocationCount MvAllocationsOf(Work&& work)
{
    const MvAllocationCount before = MvAllocationsSoFar();
    std::forward<Work>(work)();
    const MvAllocationCount after = MvAllocationsSoFar();
    return {after.blocks - before.blocks, after.bytes - before.bytes};
}
