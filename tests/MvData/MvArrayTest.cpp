/*
 * Exercises a growable array whose copies share one block until written, checking counts,
 * capacities, contents and the errors for bad indexes. Plain ints show the growth rule and the
 * zeroing of exposed slots. An element type that counts its live instances, strings and counted
 * object holders show that slots are constructed, cleared and destroyed exactly as often as
 * needed. Where a size has to exceed the capacity, the array moves to a larger block; a shared
 * block has to be split before a write.
 */
#include "MvData/MvArray.h"

#include <string>
#include <vector>

#include "MvCore/MvObject.h"
#include "MvCore/MvString.h"
#include "MvTestSupport.h"

namespace {

// Counts live instances, so leaks and double destruction show.
struct Tracked {
    // The constructors add one and the destructor takes one away. Assignment leaves the number
    // alone, since its target already lives.
    static inline int live = 0;
    int value = 0;
    Tracked() { ++live; }
    Tracked(int v) : value(v) { ++live; }  // NOLINT
    Tracked(const Tracked& o) : value(o.value) { ++live; }
    Tracked& operator=(const Tracked&) = default;
    virtual ~Tracked() { --live; }
    bool operator==(const Tracked& o) const { return value == o.value; }
};

// Adds nothing to MvObject; the holder test needs just its reference count.
class MvCountedThing : public MvObject {};

}  // namespace

TEST(MvArray, GrowthFollowsTheDoublingRule)
{
    MvArray<int> a;
    std::vector<int> capacities;
    // The first allocation is exact; later ones take twice the size asked for: 2 gives 4, 5 gives
    // 10, 11 gives 22.
    for (int n = 1; n <= 12; ++n) {
        a.SetSize(n);
        capacities.push_back(a.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{1, 4, 4, 4, 10, 10, 10, 10, 10, 10, 22, 22}));

    // The extra room stops growing at 10000 elements: 10000 becomes 20000, but 20001 becomes
    // 30001, not 40002.
    MvArray<int> big;
    big.SetSize(9999);
    big.SetSize(10000);
    EXPECT_EQ(big.GetCapacity(), 20000);
    big.SetSize(20001);
    EXPECT_EQ(big.GetCapacity(), 30001);

    MvArray<int> noPolicy;
    // A grow limit of 0 switches the extra room off, so going from 3 to 4 allocates exactly 4.
    noPolicy.SetGrowLimit(0);
    noPolicy.SetSize(3);
    noPolicy.SetSize(4);
    EXPECT_EQ(noPolicy.GetCapacity(), 4);

    MvArray<int> step;
    // With a fixed step, the new capacity is the old one plus the step or the size asked for,
    // whichever is larger: 16+16=32 covers 17, but 32+16=48 is short of 60, so 60 is taken as it
    // is.
    step.SetGrowBy(16);
    step.SetGrowLimit(0);
    step.SetSize(1);
    EXPECT_EQ(step.GetCapacity(), 16);  // at least one growth step
    step.SetSize(17);
    EXPECT_EQ(step.GetCapacity(), 32);
    step.SetSize(60);
    EXPECT_EQ(step.GetCapacity(), 60);
}

TEST(MvArray, SetSizeShrinkRules)
{
    // A c of -1 asks for no particular capacity, so shrinking keeps the block, except that size 0
    // frees it. A c below n is ignored while the block has room: 15 with c 8 stays at 30.
    struct Case {
        int count, capacity;  // start
        int n, c;             // SetSize(n, c)
        int newCount, newCapacity;
    } const cases[] = {
        {5, 10, 5, -1, 5, 10}, {5, 10, 2, -1, 2, 10}, {20, 30, 1, 8, 1, 8},
        {20, 30, 15, 8, 15, 30}, {20, 30, 0, -1, 0, 0}, {20, 30, 9, 30, 9, 30},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << t.count << "/" << t.capacity << " -> " << t.n << "," << t.c);
        MvArray<int> a;
        a.SetSize(t.count, t.capacity);
        ASSERT_EQ(a.GetCapacity(), t.capacity);
        for (int i = 0; i < t.count; ++i)
            a[i] = i + 1;
        a.SetSize(t.n, t.c);
        EXPECT_EQ(a.GetSize(), t.newCount);
        EXPECT_EQ(a.GetCapacity(), t.newCapacity);
        for (int i = 0; i < t.newCount; ++i)
            EXPECT_EQ(a[i], i + 1);
        // For 20 elements cut to 15, slots 15 to 19 once held 16 to 20. They must not come back
        // when the size is raised again.
        a.SetSize(t.count);  // elements exposed again read as zero
        for (int i = t.newCount; i < t.count; ++i)
            EXPECT_EQ(a[i], 0);
    }
    MvArray<int> a;
    a.SetSize(10, 10);
    // Here 12 elements do not fit the block of 10, so the too small capacity of 5 can no longer be
    // ignored. A refused call leaves the size at 10.
    EXPECT_MV_ERROR(a.SetSize(12, 5), MvErr::ArgErr);
    EXPECT_MV_ERROR(a.SetSize(-1), MvErr::ArgErr);
    EXPECT_EQ(a.GetSize(), 10);
}

TEST(MvArray, CopyOnWrite)
{
    MvArray<int> a{1, 2, 3};
    a.SetSize(5);  // capacity 10
    MvArray<int> b(a);
    EXPECT_TRUE(a.IsShared());
    // The copy constructor takes the count as capacity although it shares the block of 10;
    // assignment takes over the capacity too. Splitting c on its first write then allocates for
    // the 5 elements alone.
    EXPECT_EQ(b.GetCapacity(), 5);
    MvArray<int> c;
    c = a;
    EXPECT_EQ(c.GetCapacity(), 10);
    c[0] = 99;
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(c.GetCapacity(), 5);
    // Index 6 lies past the end, so b grows to 7 elements, and the shared block it came from must
    // keep its 5.
    b.SetAtGrow(6, 7);
    EXPECT_EQ(a.GetSize(), 5);
    EXPECT_EQ(b.GetSize(), 7);
    EXPECT_EQ(b[6], 7);
    const MvArray<int>& ra = a;
    EXPECT_EQ(ra.At(1), 2);
}

TEST(MvArray, ClassElementsAreDestroyedExactlyOnce)
{
    Tracked::live = 0;
    {
        MvArray<Tracked> a;
        a.SetSize(3);  // capacity 3, three constructed slots
        a.SetSize(4);  // capacity 8
        // All slots of the capacity hold constructed objects, not just the 4 in use: 8 new ones
        // live and the 3 old ones are gone.
        EXPECT_EQ(Tracked::live, 8);
        a[0] = 5;
        {
            // The copy knows a capacity of 4, yet as last owner it has to destroy all 8 slots.
            // Going by its own capacity would leave 4 alive.
            MvArray<Tracked> copy(a);  // capacity 4, sharing the 8-slot block
            a.RemoveAll();             // the copy becomes the last owner
            EXPECT_EQ(copy[0].value, 5);
        }
        EXPECT_EQ(Tracked::live, 0);
        a.Append(Tracked(2));
        // The argument is an element of the array being changed, so its value has to survive the
        // shift or a new block.
        a.InsertAt(0, a[0]);
        a.RemoveAt(1);
        EXPECT_EQ(a.GetSize(), 1);
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(MvArray, InsertRemoveAndSearch)
{
    MvArray<int> a;
    EXPECT_MV_ERROR(a.At(0), MvErr::IndexError);
    EXPECT_MV_ERROR(a.InsertAt(1, 5), MvErr::IndexError);
    a.InsertAt(0, 5);
    EXPECT_EQ(a.GetSize(), 1);
    a.InsertAt(1, 7);
    a.InsertAt(0, 3);
    // The array is 3, 5, 7 at this point. The 7 at index 2 is inserted at 1 and must be taken
    // before the elements move up.
    a.InsertAt(1, a[2]);  // an element of the same array
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{3, 7, 5, 7}));
    EXPECT_EQ(a.Find(7), 1);
    EXPECT_EQ(a.Find(4), -1);
    EXPECT_MV_ERROR(a.InsertAt(-1, 0), MvErr::IndexError);
    // With 4 elements, 4 is the last valid insert position, which appends; 5 would leave a gap.
    EXPECT_MV_ERROR(a.InsertAt(5, 0), MvErr::IndexError);
    EXPECT_MV_ERROR(a.RemoveAt(4), MvErr::IndexError);
    a.RemoveAt(0);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{7, 5, 7}));
    EXPECT_EQ(a.Pop(), 7);
    EXPECT_EQ(a.First(), 7);
    EXPECT_EQ(a.Last(), 5);
    // Past the end GetAt returns the given default, but a negative index is an error.
    EXPECT_EQ(a.GetAt(9, -1), -1);
    EXPECT_MV_ERROR(a.GetAt(-1, 0), MvErr::IndexError);
    EXPECT_MV_ERROR(a.AtGrow(-1), MvErr::IndexError);
    // The array holds 7, 5 here. Writing index 3 raises the size to 4 and leaves index 2 as zero.
    a.AtGrow(3) = 4;
    EXPECT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a[2], 0);
    a.SetSize(0);
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_MV_ERROR(a.Pop(), MvErr::IndexError);
    EXPECT_MV_ERROR(a.First(), MvErr::IndexError);
    EXPECT_MV_ERROR(a.Last(), MvErr::IndexError);
}


TEST(MvArray, ReleaseDataLeavesAnEmptyArray)
{
    MvArray<int> a{1, 2, 3};
    const MvArray<int> shared(a);
    // Gives up this array's share of the block. Size and capacity must drop to 0 with it, or the
    // calls below would reach into released data, while the other owner keeps 1, 2, 3.
    a.ReleaseData();
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_EQ(a.Find(2), -1);
    EXPECT_EQ(a.GetAt(0, 7), 7);
    EXPECT_MV_ERROR(a.Pop(), MvErr::IndexError);
    a.Append(4);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{4}));
    EXPECT_EQ(std::vector<int>(shared.begin(), shared.end()), (std::vector<int>{1, 2, 3}));
}
TEST(MvArray, StringsAndHolders)
{
    MvArray<MvString> names;
    names.Append("alpha");
    names.Append("beta");
    MvArray<MvString> copy = names;
    copy[1] = "gamma";
    EXPECT_EQ(names[1], "beta");
    EXPECT_EQ(copy.Find("gamma"), 1);
    // Cutting off "beta" and exposing the slot again must give an empty string, the counterpart of
    // zero for class elements.
    names.SetSize(1);
    names.SetSize(2);
    EXPECT_TRUE(names[1].IsEmpty());

    // The count starts at 1 for this pointer, and each holder adds 1, giving 3. Sharing the array
    // changes nothing until MakeUnique copies both holders, giving 5. Cutting holders to one
    // element gives 4, and leaving the block releases the other three.
    auto* thing = new MvCountedThing;
    {
        MvArray<MvObjectPtr<MvCountedThing>> holders;
        holders.Append(thing);
        holders.Append(thing);
        EXPECT_EQ(thing->GetRefCount(), 3);
        MvArray<MvObjectPtr<MvCountedThing>> shared(holders);
        shared.MakeUnique();
        EXPECT_EQ(thing->GetRefCount(), 5);
        holders.SetSize(1);
        EXPECT_EQ(thing->GetRefCount(), 4);
    }
    EXPECT_EQ(thing->GetRefCount(), 1);
    thing->Release();
}

TEST(MvArray, NarrowToInt)
{
    // Both ends of the 32-bit range pass, and one step beyond either end throws instead of
    // wrapping round.
    EXPECT_EQ(NarrowToInt(2147483647LL), 2147483647);
    EXPECT_EQ(NarrowToInt(-2147483648LL), INT32_MIN);
    EXPECT_MV_ERROR(NarrowToInt(2147483648LL), MvErr::OutOfRange);
    EXPECT_MV_ERROR(NarrowToInt(-2147483649LL), MvErr::OutOfRange);
}
