#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"

// Full-barrier atomic read-modify-write on a 32-bit counter; both return the new value.
int32_t AtomicIncrement(int32_t* counter);
int32_t AtomicDecrement(int32_t* counter);

// Byte-order swaps, independent of the host's byte order.
constexpr uint16_t ByteSwap16(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }
constexpr int16_t ByteSwap16(int16_t v) { return int16_t(ByteSwap16(uint16_t(v))); }
constexpr uint32_t ByteSwap32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
constexpr int32_t ByteSwap32(int32_t v) { return int32_t(ByteSwap32(uint32_t(v))); }
// In-place swaps of count values at any alignment; null returns null, count <= 0 does nothing.
void* SwapBytes16(void* data, int64_t count);
void* SwapBytes32(void* data, int64_t count);

// Exact, case-sensitive comparison of class names.
bool ClassNameEquals(const char* a, const char* b);

// The very root: a cast by class name that works across library boundaries.
class MV_EXPORT MvCastBase {
public:
    static constexpr const char* kClassName = "MvCastBase";
    virtual void* Cast(const char* className);
    virtual const char* GetClassName() const;
    virtual ~MvCastBase() = default;
};

// Every class shared by pointer: a reference count that starts at 1 and deletes the
// object at 0, and a free-text name. Holders never delete an MvObject directly.
class MV_EXPORT MvObject : public MvCastBase {
public:
    static constexpr const char* kClassName = "MvObject";
    MvObject() = default;
    MvObject(const MvObject& other) : mName(other.mName) {}
    MvObject& operator=(const MvObject& other)
    {
        mName = other.mName;
        return *this;
    }

    void* Cast(const char* className) override;
    const char* GetClassName() const override;
    ~MvObject() override;
    virtual int GetRefCount() const;
    virtual int AddRef();
    virtual void Release();
    virtual void SetName(const MvString& name);
    virtual MvString GetName() const;

private:
    MvString mName;
    int32_t mRefCount = 1;
};

// Class declarations: MV_DECLARE_CLASS(MvFile) inside the class body and
// MV_IMPLEMENT_CLASS(MvFile, MvStream) in its source.
#define MV_DECLARE_CLASS(Name)                                      \
public:                                                             \
    static constexpr const char* kClassName = #Name;                \
    void* Cast(const char* className) override;                     \
    const char* GetClassName() const override { return kClassName; } \
                                                                    \
private:

#define MV_IMPLEMENT_CLASS(Name, Base)                                       \
    void* Name::Cast(const char* className)                                  \
    {                                                                        \
        if (ClassNameEquals(className, kClassName))                          \
            return static_cast<void*>(this);                                 \
        return Base::Cast(className);                                        \
    }

// Down-cast by class name; null when the object is null or not of that class.
template <class T>
T* MvCast(MvCastBase* object)
{
    return object ? static_cast<T*>(object->Cast(T::kClassName)) : nullptr;
}

[[noreturn]] void MvRaiseEmptyObjectPtr();

// Holds one counted reference. Storing a pointer adds a reference; a caller handing
// over a reference it owns uses Adopt.
template <class T = MvObject>
class MvObjectPtr {
public:
    MvObjectPtr() = default;
    MvObjectPtr(T* object) { Set(object); }  // NOLINT: implicit, adds a reference
    MvObjectPtr(const MvObjectPtr& other) { Set(other.mObject); }
    MvObjectPtr(MvObjectPtr&& other) noexcept : mObject(other.mObject) { other.mObject = nullptr; }
    ~MvObjectPtr()
    {
        if (mObject)
            mObject->Release();
    }
    MvObjectPtr& operator=(const MvObjectPtr& other)
    {
        Set(other.mObject);
        return *this;
    }
    MvObjectPtr& operator=(MvObjectPtr&& other) noexcept
    {
        if (this != &other) {
            T* old = mObject;
            mObject = other.mObject;
            other.mObject = nullptr;
            if (old)
                old->Release();
        }
        return *this;
    }
    MvObjectPtr& operator=(T* object)
    {
        Set(object);
        return *this;
    }

    void Set(T* object)
    {
        if (object == mObject)
            return;
        if (object)
            object->AddRef();
        T* old = mObject;
        mObject = object;
        if (old)
            old->Release();
    }
    // Takes over the caller's reference.
    void Adopt(T* object)
    {
        T* old = mObject;
        mObject = object;
        if (old)
            old->Release();  // also when old == object: the holder then had two
    }
    // Gives the reference to the caller and empties the holder.
    T* Detach()
    {
        T* object = mObject;
        mObject = nullptr;
        return object;
    }

    T* Get() const { return mObject; }
    explicit operator bool() const { return mObject != nullptr; }
    T* operator->() const
    {
        if (!mObject)
            MvRaiseEmptyObjectPtr();
        return mObject;
    }
    T& operator*() const
    {
        if (!mObject)
            MvRaiseEmptyObjectPtr();
        return *mObject;
    }

private:
    T* mObject = nullptr;
};
