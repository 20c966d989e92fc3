/*
 * Tests the reference-counted base object, casting by class name, the smart pointer that holds one
 * reference, and the byte swapping helpers. Two small classes stand in for real ones: one counts
 * its destructions, and the other answers to an extra name. A new object starts with one reference
 * owned by its creator, and the object is destroyed when the last reference is released, directly
 * or through a pointer.
 */
#include "MvCore/MvObject.h"

#include <cstring>
#include <thread>
#include <vector>

#include "MvTestSupport.h"

namespace {

// Shared by the tests; those that read it set it to 0 first, since objects of earlier tests are
// counted too.
int gDestroyed = 0;

class MvTestShape : public MvObject {
    MV_DECLARE_CLASS(MvTestShape)
public:
    ~MvTestShape() override { ++gDestroyed; }
};
MV_IMPLEMENT_CLASS(MvTestShape, MvObject)

// Answers to an extra name before asking its base, as some classes do.
class MvTestCircle : public MvTestShape {
    MV_DECLARE_CLASS(MvTestCircle)
};
// Unknown names are passed to the base class, which is what lets a circle be found as a shape or
// as an MvObject. Without that call only the two names here would match.
void* MvTestCircle::Cast(const char* className)
{
    if (ClassNameEquals(className, kClassName) || ClassNameEquals(className, "MvRound"))
        return this;
    return MvTestShape::Cast(className);
}

}  // namespace

TEST(MvObject, CastWalksTheChainOfBases)
{
    auto* circle = new MvTestCircle;
    struct Case {
        const char* name;
        bool found;
    } const cases[] = {
        {"MvTestCircle", true}, {"MvRound", true},   {"MvTestShape", true}, {"MvObject", true},
        {"MvCastBase", true},   {"mvobject", false}, {"MvCastbase", false}, {"MvFile", false},
        {"", false},
    };
    // Names are compared with their case, so "mvobject" and "MvCastbase" find nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(circle->Cast(c.name) != nullptr, c.found);
    }
    EXPECT_STREQ(circle->GetClassName(), "MvTestCircle");
    EXPECT_EQ(MvCast<MvTestShape>(circle), static_cast<MvTestShape*>(circle));
    // Casting down from the base pointer works because Cast is virtual and starts at the object's
    // real class.
    EXPECT_EQ(MvCast<MvTestCircle>(static_cast<MvObject*>(circle)), circle);
    EXPECT_EQ(MvCast<MvTestShape>(nullptr), nullptr);
    circle->Release();

    MvObject plain;
    EXPECT_EQ(MvCast<MvTestShape>(&plain), nullptr);
    EXPECT_STREQ(plain.GetClassName(), "MvObject");
}

TEST(MvObject, ReferenceCountingDestroysAtZero)
{
    gDestroyed = 0;
    auto* shape = new MvTestShape;
    EXPECT_EQ(shape->GetRefCount(), 1);
    EXPECT_EQ(shape->AddRef(), 2);
    shape->Release();
    EXPECT_EQ(gDestroyed, 0);
    EXPECT_EQ(shape->GetRefCount(), 1);
    shape->Release();
    EXPECT_EQ(gDestroyed, 1);
}

TEST(MvObject, CopyTakesTheNameButNotTheCount)
{
    MvObject a;
    a.SetName("alpha");
    for (int i = 0; i < 4; ++i)
        a.AddRef();
    // One reference from construction plus the four added ones.
    ASSERT_EQ(a.GetRefCount(), 5);
    MvObject b(a);
    EXPECT_EQ(b.GetRefCount(), 1);
    EXPECT_EQ(b.GetName(), "alpha");

    MvObject c;
    c.AddRef();
    c = a;
    EXPECT_EQ(c.GetName(), "alpha");
    // Assignment copies the name, but the target keeps its own two references; taking over the 5
    // would upset the balance of its owners.
    EXPECT_EQ(c.GetRefCount(), 2);
}

TEST(MvObject, CountsStayExactUnderContention)
{
    auto* shape = new MvTestShape;
    gDestroyed = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([shape] {
            for (int i = 0; i < 20000; ++i) {
                shape->AddRef();
                shape->Release();
            }
        });
    for (std::thread& t : threads)
        t.join();
    // Each thread releases what it added, so only the creator's reference is left. That one also
    // keeps the count from reaching zero during the loops, and a lost update would show here.
    EXPECT_EQ(shape->GetRefCount(), 1);
    shape->Release();
    EXPECT_EQ(gDestroyed, 1);
}

TEST(MvObjectPtr, HoldsOneReference)
{
    gDestroyed = 0;
    auto* shape = new MvTestShape;
    {
        // Building a holder from a raw pointer adds a reference to the creator's, which makes 2.
        MvObjectPtr<MvTestShape> holder(shape);
        EXPECT_EQ(shape->GetRefCount(), 2);
        holder = shape;  // same object: no change
        EXPECT_EQ(shape->GetRefCount(), 2);
        MvObjectPtr<MvTestShape> second = holder;
        EXPECT_EQ(shape->GetRefCount(), 3);
    }
    // Both holders released their references at the end of the block, and the creator's remains.
    EXPECT_EQ(shape->GetRefCount(), 1);
    MvObjectPtr<MvTestShape> adopted;
    // Adopt takes over the creator's reference without adding one, so clearing the holder below
    // destroys the object.
    adopted.Adopt(shape);
    EXPECT_EQ(shape->GetRefCount(), 1);
    adopted = nullptr;
    EXPECT_EQ(gDestroyed, 1);
}

TEST(MvObjectPtr, EmptyHolderAccessIsPtrInvalid)
{
    MvObjectPtr<MvTestShape> empty;
    EXPECT_FALSE(empty);
    // Access through an empty holder raises an error instead of following a null pointer.
    EXPECT_MV_ERROR(empty->GetRefCount(), MvErr::PtrInvalid);
    EXPECT_MV_ERROR((void)*empty, MvErr::PtrInvalid);
}

TEST(MvByteSwap, SwapsValuesAndUnalignedArrays)
{
    EXPECT_EQ(ByteSwap16(uint16_t(0x1122)), 0x2211);
    // As 16 bits -2 is 0xFFFE, and swapped it is 0xFEFF; the sign must not spread during the
    // shifts.
    EXPECT_EQ(ByteSwap16(int16_t(-2)), int16_t(0xFEFF));
    EXPECT_EQ(ByteSwap32(uint32_t(0x11223344)), 0x44332211u);
    EXPECT_EQ(ByteSwap32(int32_t(-2)), int32_t(0xFEFFFFFF));

    // The leading zero puts the data at an odd offset from the start of the array and reveals a
    // write in front of it.
    unsigned char bytes[9] = {0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    EXPECT_EQ(SwapBytes32(bytes + 1, 2), bytes + 1);
    const unsigned char swapped32[9] = {0, 0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55};
    EXPECT_EQ(std::memcmp(bytes, swapped32, 9), 0);
    // Works on the result of the 32-bit swap, so the first pair 44 33 becomes 33 44.
    SwapBytes16(bytes + 1, 4);
    const unsigned char swapped16[9] = {0, 0x33, 0x44, 0x11, 0x22, 0x77, 0x88, 0x55, 0x66};
    EXPECT_EQ(std::memcmp(bytes, swapped16, 9), 0);

    // Null, a zero count and a negative count return the pointer as given and touch no bytes.
    EXPECT_EQ(SwapBytes16(nullptr, 10), nullptr);
    EXPECT_EQ(SwapBytes32(bytes, 0), bytes);
    EXPECT_EQ(SwapBytes32(bytes, -3), bytes);
    EXPECT_EQ(std::memcmp(bytes, swapped16, 9), 0);
}
