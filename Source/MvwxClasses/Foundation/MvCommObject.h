#pragma once

// The message bus of both front ends: the message record, the comm objects that send and
// receive it, the process-wide registry with its broadcast, the collector and the
// request function. No toolkit needed; everything runs on the user-interface thread and
// takes no lock.
#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvCore/MvObject.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"

// One message. In a message from the library Target is the receiving object's id (0
// addresses every object); in a message to the library it is the sender's id.
struct MV_EXPORT MvAppMessage {
    MvAppMessage() = default;
    MvAppMessage(int32_t id, uint64_t target, uint64_t param, const MvString& text, uint64_t param2) :
        Id(id), Target(target), Param(param), Param2(param2), Text(text)
    {
    }

    int32_t GetId() const { return Id; }
    MvString GetText() const { return Text; }
    void SetText(const MvString& text) { Text = text; }
    void SetTarget(uint64_t target) { Target = target; }
    // The low 32 bits as a signed number, as handlers read them.
    int32_t GetParamInt() const { return static_cast<int32_t>(static_cast<uint32_t>(Param)); }
    int32_t GetParam2Int() const { return static_cast<int32_t>(static_cast<uint32_t>(Param2)); }

    int32_t Id = 0;
    uint64_t Target = 0;
    uint64_t Param = 0;
    uint64_t Param2 = 0;
    MvString Text; // UTF-8; copies share it
};

// Arrays of records grow by this many at a time, as the registry does.
constexpr int kMvMessageGrowStep = 10000;

// Every object that talks to the application library. CommId 0 means no id of its own:
// the object still receives every message with Target 0. Registration does not follow
// the reference count: an object on the stack stays registered until its destructor
// runs; only a Release that finds the count at 1 unregisters earlier.
class MV_EXPORT MvCommObject : public MvObject {
public:
    static constexpr const char* kClassName = "MvCommObject";

    explicit MvCommObject(uint64_t commId = 0, bool registerNow = true);
    MvCommObject(const MvCommObject&) = delete;
    MvCommObject& operator=(const MvCommObject&) = delete;

    void* Cast(const char* className) override;
    const char* GetClassName() const override;
    // Unregisters first. Reports (log category 0) a destructor that runs while the bus
    // is delivering a message to this object: its owner deleted it under the broadcast.
    ~MvCommObject() override;
    // At count 1 the object leaves the bus and its id becomes 0 before it goes.
    void Release() override;

    // Target 0 or this object's id.
    virtual bool Accepts(const MvAppMessage& message);
    virtual void HandleMessage(const MvAppMessage& message);
    // CallApp with (Id, Param2, Text, Param, Target); 0 while the library is not bound.
    virtual uint32_t SendToApp(const MvAppMessage& message);
    // The same through the UI forwarder, into this front end's own UI handler.
    virtual uint32_t SendToUI(const MvAppMessage& message);
    // An id derived from name: the name's hash picks a slot of the process-wide counter
    // table (the one the collectors use); while its counter is below 1000 the id is
    // 1000 x (slot + 1) + the counter, which then grows by one; afterwards the object's
    // own address.
    void SetIdFromName(const MvString& name);

    uint64_t CommId = 0;

private:
    friend void BroadcastMessage(const MvAppMessage& message);
    int32_t mDelivering = 0; // broadcasts handing this object a message right now
};

// The registry. A null object is ignored; an object stands in at most one slot; the
// first free slot is taken before the array grows.
MV_EXPORT void RegisterCommObject(MvCommObject* object);
// Clears the object's slot; the array is emptied when every slot is free and no
// broadcast runs.
MV_EXPORT void UnregisterCommObject(MvCommObject* object);
MV_EXPORT bool IsCommObjectRegistered(const MvCommObject* object);
MV_EXPORT int32_t GetBroadcastDepth();
// The number of slots, free ones included.
MV_EXPORT int GetCommSlotCount();

// Offers the message to every registered object in slot order (the count read again
// before each step, each receiver held by a reference while it handles it). A receiver
// that throws ends the broadcast: the depth is restored and the exception passed on.
MV_EXPORT void BroadcastMessage(const MvAppMessage& message);

// Collects the messages addressed exactly to its id (Target 0 passes Accepts but is not
// kept). Ids come from a counter per hash slot of the class name; from the 1001st
// collector of a slot on, the collector's own address is its id. Such an id cannot be
// answered with 1006, whose Target the library reads as a signed 32-bit number; the
// protocol is kept as the library expects it.
class MV_EXPORT MvMessageCollector : public MvCommObject {
public:
    static constexpr const char* kClassName = "MvMessageCollector";

    MvMessageCollector();
    ~MvMessageCollector() override;

    void* Cast(const char* className) override;
    const char* GetClassName() const override;
    void HandleMessage(const MvAppMessage& message) override;

    virtual int GetCount() const;
    // MvErr::IndexError outside the collected messages.
    virtual MvAppMessage GetAt(int index) const;
    virtual void Clear();

private:
    MvArray<MvAppMessage> mMessages;
};

// The slot of the collector id table that a class name falls in (0 to 99).
MV_EXPORT int GetCollectorSlot(const MvString& className);

// Sends the request and returns the first reply with the request's Id that the library
// addressed to the request's Target; the empty record when there is none.
MV_EXPORT MvAppMessage SendRequest(const MvAppMessage& request);
