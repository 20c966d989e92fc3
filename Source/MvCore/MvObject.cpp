/*
 * Implements the root of the class tree and its helpers: atomic counters, in-place byte swaps,
 * casts by class name and reference counting. A cast climbs from the derived class towards
 * MvCastBase until a name matches, and an object deletes itself when its count reaches 0.
 */
#include "MvCore/MvObject.h"

#include <atomic>
#include <cstring>

#include "MvCore/MvError.h"

int32_t AtomicIncrement(int32_t* counter)
{
    return std::atomic_ref<int32_t>(*counter).fetch_add(1, std::memory_order_seq_cst) + 1;
}

int32_t AtomicDecrement(int32_t* counter)
{
    return std::atomic_ref<int32_t>(*counter).fetch_sub(1, std::memory_order_seq_cst) - 1;
}

void* SwapBytes16(void* data, int64_t count)
{
    if (!data)
        return nullptr;
    auto* bytes = static_cast<unsigned char*>(data);
    for (int64_t i = 0; i < count; ++i, bytes += 2) {
        const unsigned char t = bytes[0];
        bytes[0] = bytes[1];
        bytes[1] = t;
    }
    return data;
}

void* SwapBytes32(void* data, int64_t count)
{
    if (!data)
        return nullptr;
    auto* bytes = static_cast<unsigned char*>(data);
    for (int64_t i = 0; i < count; ++i, bytes += 4) {
        uint32_t v;
        // Copying through v allows any alignment; the bytes 01 02 03 04 become 04 03 02 01.
        std::memcpy(&v, bytes, 4);
        v = ByteSwap32(v);
        std::memcpy(bytes, &v, 4);
    }
    return data;
}

bool ClassNameEquals(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

void* MvCastBase::Cast(const char* className)
{
    // MvCast turns the void* straight back into the named class, so each level must return its own
    // this.
    return ClassNameEquals(className, kClassName) ? this : nullptr;
}

const char* MvCastBase::GetClassName() const { return kClassName; }

void* MvObject::Cast(const char* className)
{
    if (ClassNameEquals(className, kClassName))
        return this;
    return MvCastBase::Cast(className);
}

const char* MvObject::GetClassName() const { return kClassName; }

MvObject::~MvObject() { mRefCount = 0; }

int MvObject::GetRefCount() const { return std::atomic_ref<int32_t>(const_cast<int32_t&>(mRefCount)).load(); }

int MvObject::AddRef() { return AtomicIncrement(&mRefCount); }

void MvObject::Release()
{
    // Only the call that brings the count to 0 deletes; a caller must not touch the object
    // afterwards.
    if (AtomicDecrement(&mRefCount) == 0)
        delete this;
}

void MvObject::SetName(const MvString& name) { mName = name; }

MvString MvObject::GetName() const { return mName; }

void MvRaiseEmptyObjectPtr() { MV_RAISE(PtrInvalid, "empty object holder"); }
