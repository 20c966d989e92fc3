/*
 * Manages the raw memory blocks behind MvArray, counting in slots and bytes and knowing nothing of
 * element types. Each block is a header with share and slot count, then the elements; callers hold
 * the element pointer, and Resize and Free step back kHeaderBytes to reach the block. The template
 * constructs and destroys elements and frees a block once DropShare returns 0.
 */
#include "MvData/MvArray.h"

#include <cstdlib>
#include <cstring>

#include "MvCore/MvError.h"
#include "MvCore/MvObject.h"

int32_t NarrowToInt(int64_t count)
{
    if (count < INT32_MIN || count > INT32_MAX)
        MV_RAISE(OutOfRange, "count beyond 32 bits");
    return int32_t(count);
}

namespace MvArrayDetail {

void RaiseIndex() { MV_RAISE(IndexError, "array index"); }

void RaiseArg() { MV_RAISE(ArgErr, "array size"); }

void* Allocate(int32_t slots, size_t elementSize)
{
    const uint64_t bytes = uint64_t(slots) * elementSize + kHeaderBytes;
    if (slots < 0 || bytes > uint64_t(SIZE_MAX) / 2)
        throw std::bad_alloc();
    void* block = std::calloc(size_t(bytes), 1);
    if (!block)
        throw std::bad_alloc();
    auto* header = static_cast<Header*>(block);
    header->share = 1;
    header->slots = slots;
    return static_cast<char*>(block) + kHeaderBytes;
}

void* Resize(void* elements, int32_t slots, size_t elementSize, int32_t keep)
{
    const uint64_t bytes = uint64_t(slots) * elementSize + kHeaderBytes;
    if (slots < 0 || bytes > uint64_t(SIZE_MAX) / 2)
        throw std::bad_alloc();
    // realloc moves bytes, so this suits only plain elements. If it fails, the old block is still
    // valid and stays with the caller.
    void* block = std::realloc(static_cast<char*>(elements) - kHeaderBytes, size_t(bytes));
    if (!block)
        throw std::bad_alloc();
    auto* header = static_cast<Header*>(block);
    header->slots = slots;
    char* data = static_cast<char*>(block) + kHeaderBytes;
    if (keep < slots)
        std::memset(data + size_t(keep) * elementSize, 0, size_t(slots - keep) * elementSize);
    return data;
}

void Free(void* elements) { std::free(static_cast<char*>(elements) - kHeaderBytes); }

int32_t AddShare(int32_t* share) { return AtomicIncrement(share); }

int32_t DropShare(int32_t* share) { return AtomicDecrement(share); }

}  // namespace MvArrayDetail
