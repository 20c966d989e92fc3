/*
 * Delivers messages to the registered objects of the process and lets a caller gather replies. The
 * registry holds plain pointers, without references or a lock, so objects leave it themselves in
 * Release or in the destructor, and its users have to stay on one thread. BroadcastMessage walks
 * the slots in order and may be nested; meanwhile slots are emptied but not moved. SendRequest
 * puts a temporary collector on the bus, calls the library and picks the answer from what was
 * broadcast to it before that call returned.
 */
#include "MvwxClasses/Foundation/MvCommObject.h"

#include "MvCore/MvError.h"
#include "MvCore/MvLog.h"
#include "MvwxClasses/Foundation/MvAppLibrary.h"

namespace {

// The number of hash slots of the collector id table and the collectors per slot that
// get a counted id.
constexpr int kCollectorSlots = 100;
constexpr int64_t kCountedCollectors = 1000;

// Process-wide and never freed before the process ends: comm objects of static storage
// may leave the bus during exit.
struct Registry {
    Registry() { objects.SetGrowBy(kMvMessageGrowStep); }
    MvArray<MvCommObject*> objects;
    int32_t depth = 0;
    MvArray<int64_t> collectorCounters{MvArray<int64_t>(kCollectorSlots, 0)};
};

Registry& GetRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

// Broadcast bookkeeping undone on every way out, exceptions included.
class DepthScope {
public:
    explicit DepthScope(Registry& registry) : mRegistry(registry) { ++mRegistry.depth; }
    ~DepthScope() { --mRegistry.depth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    Registry& mRegistry;
};

} // namespace

MvCommObject::MvCommObject(uint64_t commId, bool registerNow) : CommId(commId)
{
    // The object is on the bus before a derived constructor has run, and a broadcast in between
    // would reach this class's HandleMessage.
    if (registerNow)
        RegisterCommObject(this);
}

void* MvCommObject::Cast(const char* className)
{
    if (ClassNameEquals(className, kClassName))
        return static_cast<void*>(this);
    return MvObject::Cast(className);
}

const char* MvCommObject::GetClassName() const
{
    return kClassName;
}

MvCommObject::~MvCommObject()
{
    if (mDelivering > 0)
        LogPrintf(0, "MvCommObject %s (id %llu) destroyed while a message is delivered to it\n",
            GetClassName(), static_cast<unsigned long long>(CommId));
    UnregisterCommObject(this);
}

void MvCommObject::Release()
{
    // With the last reference about to go, the object leaves the bus before destruction starts, so
    // a broadcast made by a derived destructor no longer finds it.
    if (GetRefCount() == 1) {
        UnregisterCommObject(this);
        CommId = 0;
    }
    MvObject::Release();
}

bool MvCommObject::Accepts(const MvAppMessage& message)
{
    return message.Target == 0 || message.Target == CommId;
}

void MvCommObject::HandleMessage(const MvAppMessage&)
{
}

uint32_t MvCommObject::SendToApp(const MvAppMessage& m)
{
    return ForwardCallApp(m.Id, m.Param2, m.Text.c_str(), m.Param, m.Target);
}

uint32_t MvCommObject::SendToUI(const MvAppMessage& m)
{
    return ForwardCallUI(m.Id, m.Param2, m.Text.c_str(), m.Param, m.Target);
}

void RegisterCommObject(MvCommObject* object)
{
    if (!object)
        return;
    MvArray<MvCommObject*>& objects = GetRegistry().objects;
    int free = -1;
    // The scan runs to the end because object may sit behind a free slot: with A, null, B,
    // registering B again returns at index 2, while a new C takes slot 1. During a broadcast a
    // newcomer in a slot already passed misses that message; an appended one is still reached.
    for (int i = 0; i < objects.GetSize(); ++i) {
        if (objects[i] == object)
            return;
        if (!objects[i] && free < 0)
            free = i;
    }
    if (free >= 0)
        objects[free] = object;
    else
        objects.Append(object);
}

void UnregisterCommObject(MvCommObject* object)
{
    if (!object)
        return;
    Registry& registry = GetRegistry();
    MvArray<MvCommObject*>& objects = registry.objects;
    bool allFree = true;
    for (int i = 0; i < objects.GetSize(); ++i) {
        if (objects[i] == object)
            objects[i] = nullptr;
        else if (objects[i])
            allFree = false;
    }
    // Indices must not move under a running broadcast; freed slots are reused instead.
    if (allFree && registry.depth <= 0)
        objects.RemoveAll();
}

bool IsCommObjectRegistered(const MvCommObject* object)
{
    if (!object)
        return false;
    const MvArray<MvCommObject*>& objects = GetRegistry().objects;
    for (int i = 0; i < objects.GetSize(); ++i)
        if (objects[i] == object)
            return true;
    return false;
}

int32_t GetBroadcastDepth()
{
    return GetRegistry().depth;
}

int GetCommSlotCount()
{
    return GetRegistry().objects.GetSize();
}

void BroadcastMessage(const MvAppMessage& message)
{
    Registry& registry = GetRegistry();
    DepthScope depth(registry);
    // The count is read again before every step: receivers register and unregister
    // objects while they handle the message.
    for (int i = 0; i < registry.objects.GetSize(); ++i) {
        MvCommObject* object = registry.objects[i];
        if (!object)
            continue;
        // The reference keeps the receiver alive even when its owner releases it now.
        object->AddRef();
        // A count, not a flag: a nested broadcast can deliver to the same object again.
        ++object->mDelivering;
        try {
            if (object->Accepts(message))
                object->HandleMessage(message);
        } catch (...) {
            --object->mDelivering;
            object->Release();
            // The exception ends the broadcast, so later slots do not get the message.
            throw;
        }
        --object->mDelivering;
        // If the owner let go during the handler, this is the last reference and Release empties
        // the slot.
        object->Release();
    }
}

int GetCollectorSlot(const MvString& className)
{
    return static_cast<int>(className.GetHashCode() % kCollectorSlots);
}

void MvCommObject::SetIdFromName(const MvString& name)
{
    const int slot = GetCollectorSlot(name);
    int64_t& counter = GetRegistry().collectorCounters[slot];
    // Slot 41 hands out 42000, 42001 and so on up to 42999, a range that overlaps no other slot's
    // and leaves out 0, the target meaning everyone. After 1000 ids the object's address serves,
    // which is unique among living objects.
    if (counter >= kCountedCollectors) {
        CommId = reinterpret_cast<uintptr_t>(this);
    } else {
        CommId = static_cast<uint64_t>(counter + kCountedCollectors * (slot + 1));
        ++counter;
    }
}

MvMessageCollector::MvMessageCollector() : MvCommObject(0, true)
{
    mMessages.SetGrowBy(kMvMessageGrowStep);
    SetIdFromName(kClassName);
}

MvMessageCollector::~MvMessageCollector()
{
    mMessages.RemoveAll();
}

void* MvMessageCollector::Cast(const char* className)
{
    if (ClassNameEquals(className, kClassName))
        return static_cast<void*>(this);
    return MvCommObject::Cast(className);
}

const char* MvMessageCollector::GetClassName() const
{
    return kClassName;
}

void MvMessageCollector::HandleMessage(const MvAppMessage& message)
{
    // Accepts also lets target 0 through, so the exact match keeps general broadcasts out, unless
    // CommId itself is 0.
    if (message.Target == CommId)
        mMessages.Append(message);
}

int MvMessageCollector::GetCount() const
{
    return mMessages.GetSize();
}

MvAppMessage MvMessageCollector::GetAt(int index) const
{
    if (index < 0 || index >= mMessages.GetSize())
        MV_RAISE(IndexError, "no collected message of that index");
    return mMessages[index];
}

void MvMessageCollector::Clear()
{
    mMessages.RemoveAll();
}

MvAppMessage SendRequest(const MvAppMessage& request)
{
    MvAppMessage result;
    MvMessageCollector collector;
    // It collects exactly what the library addresses to the requester.
    collector.CommId = request.Target;
    collector.SendToApp(request);
    for (int i = 0; i < collector.GetCount(); ++i) {
        MvAppMessage reply = collector.GetAt(i);
        // The first reply with the request's Id wins: with replies of Id 5, 7 and 7 to request 7,
        // the second is returned. Without a match result stays as default constructed.
        if (reply.Id == request.Id) {
            result = reply;
            break;
        }
    }
    return result;
}
