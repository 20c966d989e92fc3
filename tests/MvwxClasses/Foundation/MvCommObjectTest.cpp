// The registry, the broadcast, the collector ids and SendRequest, without a library.
#include "MvwxClasses/Foundation/MvCommObject.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "MvCore/MvError.h"
#include "MvTestSupport.h"

namespace {

// A receiver that records what reaches it and runs an action inside the delivery.
class Receiver : public MvCommObject {
public:
    explicit Receiver(uint64_t id, std::vector<int>* log = nullptr, int tag = 0) :
        MvCommObject(id, true), mLog(log), mTag(tag)
    {
    }
    void HandleMessage(const MvAppMessage& m) override
    {
        received.push_back(m);
        depths.push_back(GetBroadcastDepth());
        if (mLog)
            mLog->push_back(mTag);
        if (action)
            action(m);
    }
    std::vector<MvAppMessage> received;
    std::vector<int32_t> depths;
    std::function<void(const MvAppMessage&)> action;

private:
    std::vector<int>* mLog;
    int mTag;
};

// Every test starts and ends with an empty registry.
class MvCommBus : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(GetCommSlotCount(), 0); }
    void TearDown() override { EXPECT_EQ(GetCommSlotCount(), 0); }
};

TEST(MvAppMessage, FieldsConstructorOrderAndIntReaders)
{
    const MvAppMessage empty;
    EXPECT_EQ(empty.Id, 0);
    EXPECT_EQ(empty.Target, 0u);
    EXPECT_EQ(empty.Param, 0u);
    EXPECT_EQ(empty.Param2, 0u);
    EXPECT_TRUE(empty.Text.IsEmpty());
    // (Id, Target, Param, Text, Param2)
    MvAppMessage m(3011, 7, 0xFFFFFFFF00000005ull, "text", 0x1FFFFFFFFull);
    EXPECT_EQ(m.GetId(), 3011);
    EXPECT_EQ(m.Target, 7u);
    EXPECT_EQ(m.GetParamInt(), 5);
    EXPECT_EQ(m.GetParam2Int(), -1);
    EXPECT_EQ(m.GetText(), "text");
    m.SetTarget(9);
    m.SetText("other");
    EXPECT_EQ(m.Target, 9u);
    EXPECT_EQ(m.Text, "other");
}

TEST_F(MvCommBus, RegistryTakesTheFirstFreeSlotAndNeverTwice)
{
    Receiver a(1);
    Receiver b(2);
    RegisterCommObject(&a); // already there
    RegisterCommObject(nullptr);
    EXPECT_EQ(GetCommSlotCount(), 2);
    {
        Receiver c(3);
        EXPECT_EQ(GetCommSlotCount(), 3);
        UnregisterCommObject(&b);
        EXPECT_FALSE(IsCommObjectRegistered(&b));
        EXPECT_EQ(GetCommSlotCount(), 3); // the slot stays, others keep their places
        RegisterCommObject(&b); // into the freed slot 1
        EXPECT_EQ(GetCommSlotCount(), 3);
        std::vector<int> order;
        Receiver d(4); // appended behind c
        a.action = [&](const MvAppMessage&) { order.push_back(1); };
        b.action = [&](const MvAppMessage&) { order.push_back(2); };
        c.action = [&](const MvAppMessage&) { order.push_back(3); };
        d.action = [&](const MvAppMessage&) { order.push_back(4); };
        BroadcastMessage(MvAppMessage(5, 0, 0, "", 0));
        EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    }
    UnregisterCommObject(&a);
    UnregisterCommObject(&b);
    EXPECT_EQ(GetCommSlotCount(), 0); // all free: emptied
}

TEST_F(MvCommBus, TargetsChooseTheReceivers)
{
    Receiver window(42);
    Receiver panel(42);
    Receiver other(43);
    Receiver unnamed(0);
    BroadcastMessage(MvAppMessage(1103, 42, 0, "title", 0));
    BroadcastMessage(MvAppMessage(12, 0, 0, "", 0));
    EXPECT_EQ(window.received.size(), 2u);
    EXPECT_EQ(panel.received.size(), 2u);
    EXPECT_EQ(other.received.size(), 1u);
    EXPECT_EQ(unnamed.received.size(), 1u);
    EXPECT_EQ(window.depths, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(GetBroadcastDepth(), 0);
}

TEST_F(MvCommBus, ChangesDuringABroadcast)
{
    using Made = std::vector<std::unique_ptr<Receiver>>;
    struct Case {
        const char* name;
        // Runs inside the delivery to the receiver of slot 1.
        std::function<void(std::vector<Receiver*>&, Made&, std::vector<int>*)> during;
        std::vector<int> reached; // tags of the receivers that got the message, in order
    };
    // Slots 0, 1 and 2 hold the receivers tagged 1, 2 and 3.
    const Case cases[] = {
        {"unregistering the one behind skips it",
            [](std::vector<Receiver*>& r, Made&, std::vector<int>*) { UnregisterCommObject(r[2]); }, {1, 2}},
        {"an appended object gets the message",
            [](std::vector<Receiver*>&, Made& made, std::vector<int>* log) {
                made.push_back(std::make_unique<Receiver>(0, log, 4));
            },
            {1, 2, 3, 4}},
        {"an object in a freed slot before the current index does not",
            [](std::vector<Receiver*>& r, Made& made, std::vector<int>* log) {
                UnregisterCommObject(r[0]);
                made.push_back(std::make_unique<Receiver>(0, log, 5));
                EXPECT_EQ(GetCommSlotCount(), 3); // it took slot 0
            },
            {1, 2, 3}},
        {"unregistering every object keeps the slots until the end",
            [](std::vector<Receiver*>& r, Made&, std::vector<int>*) {
                for (Receiver* x : r)
                    UnregisterCommObject(x);
                EXPECT_EQ(GetCommSlotCount(), 3);
            },
            {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> log;
        Made made;
        Receiver r1(0, &log, 1);
        Receiver r2(0, &log, 2);
        Receiver r3(0, &log, 3);
        std::vector<Receiver*> receivers{&r1, &r2, &r3};
        r2.action = [&](const MvAppMessage&) { c.during(receivers, made, &log); };
        BroadcastMessage(MvAppMessage(0, 0, 0, "", 0));
        EXPECT_EQ(log, c.reached);
        made.clear();
        for (Receiver* x : receivers)
            UnregisterCommObject(x);
    }
}

TEST_F(MvCommBus, ThrowingReceiverStopsTheBroadcastAndRestoresTheDepth)
{
    std::vector<int> log;
    Receiver first(0, &log, 1);
    Receiver thrower(0, &log, 2);
    Receiver last(0, &log, 3);
    thrower.action = [](const MvAppMessage&) { MV_RAISE(ArgErr, "receiver failed"); };
    EXPECT_THROW(BroadcastMessage(MvAppMessage(1, 0, 0, "", 0)), MvError);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    EXPECT_EQ(GetBroadcastDepth(), 0);
    EXPECT_EQ(thrower.GetRefCount(), 1); // the broadcast's reference is given back
}

TEST_F(MvCommBus, NestedBroadcastsRunOneLevelDeeper)
{
    Receiver outer(1);
    Receiver inner(2);
    outer.action = [](const MvAppMessage& m) {
        if (m.Id == 1)
            BroadcastMessage(MvAppMessage(2, 2, 0, "", 0));
    };
    BroadcastMessage(MvAppMessage(1, 1, 0, "", 0));
    ASSERT_EQ(inner.received.size(), 1u);
    EXPECT_EQ(inner.depths[0], 2);
}

TEST_F(MvCommBus, ReleaseAtCountOneLeavesTheBus)
{
    auto* owned = new Receiver(77);
    owned->AddRef();
    owned->Release(); // count 2 to 1: stays registered
    EXPECT_TRUE(IsCommObjectRegistered(owned));
    // Its owner lets go while the broadcast holds it: the object lives until the
    // broadcast's own Release, which unregisters and deletes it.
    bool stillRegisteredInside = false;
    owned->action = [&](const MvAppMessage&) {
        owned->Release();
        stillRegisteredInside = IsCommObjectRegistered(owned);
    };
    BroadcastMessage(MvAppMessage(1, 77, 0, "", 0));
    EXPECT_TRUE(stillRegisteredInside);
    // Freed inside the broadcast: the empty slot stays until an unregistration outside one.
    EXPECT_EQ(GetCommSlotCount(), 1);
    Receiver(0);
    EXPECT_EQ(GetCommSlotCount(), 0);
}

TEST_F(MvCommBus, CollectorsTakeIdsFromTheHashOfTheirClassName)
{
    // The class name's hash: h = h * 37 + byte over the bytes, top bit cleared.
    uint32_t h = 0;
    for (const char* p = "MvMessageCollector"; *p; ++p)
        h = h * 37u + static_cast<unsigned char>(*p);
    const int slot = static_cast<int>((h & 0x7FFFFFFFu) % 100);
    EXPECT_EQ(GetCollectorSlot("MvMessageCollector"), slot);
    // Ids handed out before in this process shift the start; the steps are fixed.
    uint64_t first;
    {
        MvMessageCollector probe;
        first = probe.CommId;
    }
    ASSERT_GE(first, uint64_t(1000) * (slot + 1));
    std::vector<std::unique_ptr<MvMessageCollector>> collectors;
    uint64_t expected = first + 1;
    while (expected <= uint64_t(1000) * (slot + 1) + 999) {
        collectors.push_back(std::make_unique<MvMessageCollector>());
        ASSERT_EQ(collectors.back()->CommId, expected);
        ++expected;
    }
    // From the 1001st on, the collector's own address.
    MvMessageCollector beyond;
    EXPECT_EQ(beyond.CommId, reinterpret_cast<uintptr_t>(&beyond));
    collectors.clear();
}

TEST_F(MvCommBus, IdsFromNamesCountInTheSlotOfTheName)
{
    // Two names of one slot share its counter; the collectors' slot is not touched. The
    // counters live as long as the process, so the test takes a slot that is not used up
    // (a repeated run finds the one it used up the time before).
    MvString name;
    int slot = -1;
    for (int i = 0; name.IsEmpty() && i < 10000; ++i) {
        const MvString candidate = MvString::Format("Ids%d", i);
        const int candidateSlot = GetCollectorSlot(candidate);
        if (candidateSlot == GetCollectorSlot("MvMessageCollector"))
            continue;
        MvCommObject probe(0, false);
        probe.SetIdFromName(candidate);
        if (probe.CommId != reinterpret_cast<uintptr_t>(&probe)
            && probe.CommId + 3 < uint64_t(1000) * (candidateSlot + 2)) {
            name = candidate;
            slot = candidateSlot;
        }
    }
    ASSERT_FALSE(name.IsEmpty()) << "every slot used up";
    MvString sameSlot;
    for (int i = 0; sameSlot.IsEmpty(); ++i) {
        const MvString candidate = MvString::Format("Other%d", i);
        if (GetCollectorSlot(candidate) == slot && candidate != name)
            sameSlot = candidate;
    }
    MvCommObject a(0, false);
    MvCommObject b(0, false);
    MvCommObject c(0, false);
    a.SetIdFromName(name);
    b.SetIdFromName(sameSlot);
    c.SetIdFromName(name);
    const uint64_t base = uint64_t(1000) * (slot + 1);
    ASSERT_GE(a.CommId, base);
    ASSERT_LT(a.CommId, base + 1000);
    EXPECT_EQ(b.CommId, a.CommId + 1);
    EXPECT_EQ(c.CommId, a.CommId + 2);
    // Until the slot is used up; then the object's own address.
    MvCommObject d(0, false);
    while (d.CommId != reinterpret_cast<uintptr_t>(&d)) {
        d.SetIdFromName(name);
        ASSERT_TRUE(d.CommId == reinterpret_cast<uintptr_t>(&d) || (d.CommId >= base && d.CommId < base + 1000));
    }
    d.SetIdFromName(sameSlot);
    EXPECT_EQ(d.CommId, reinterpret_cast<uintptr_t>(&d));
}

TEST_F(MvCommBus, CollectorKeepsOnlyMessagesToItsOwnId)
{
    MvMessageCollector collector;
    collector.CommId = 5;
    BroadcastMessage(MvAppMessage(1, 5, 1, "a", 0));
    BroadcastMessage(MvAppMessage(2, 0, 0, "", 0));
    BroadcastMessage(MvAppMessage(3, 6, 0, "", 0));
    ASSERT_EQ(collector.GetCount(), 1);
    EXPECT_EQ(collector.GetAt(0).Text, "a");
    EXPECT_MV_ERROR(collector.GetAt(1), MvErr::IndexError);
    EXPECT_MV_ERROR(collector.GetAt(-1), MvErr::IndexError);
    collector.Clear();
    EXPECT_EQ(collector.GetCount(), 0);
}

} // namespace
