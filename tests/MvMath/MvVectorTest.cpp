/*
 * Checks MvVector with GoogleTest, from storage and copy-on-write through arithmetic, tables and
 * code conversion to its two text forms. Small helpers build ramps, tell inline values from a
 * separate block, and run text through an MvBuffer in memory. Many tests walk a table of cases
 * under SCOPED_TRACE, so a failure names its case. Storage is judged by comparing buffer addresses
 * and, where the hooks are available, by counting allocations. Results are mostly compared
 * exactly, with inputs picked so that the arithmetic has no rounding.
 */
#include "MvMath/MvVector.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "MvCore/MvError.h"
#include "MvMathTestSupport.h"
#include "Mvio/MvBuffer.h"

namespace {

// The first character lands in the highest byte: 'Lab ' is 0x4C616220, the 1281450528 that the
// block form prints after TYPE.
constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');
constexpr int kRGB = MV_FOURCC('R', 'G', 'B', ' ');
// Serves as an input value and, in the range test, as the mark of a case that must fail.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 0, 1, 2, ... n-1.
MvVector Ramp(int n, int type = 0)
{
    // Each value equals its index, so a value that was shifted, lost or zeroed shows up at once.
    // Up to 8 values stay inside the object, so tests about shared blocks ask for more.
    MvVector v(n, type);
    for (int i = 0; i < n; ++i)
        v[i] = i;
    return v;
}

// True when the value pointer falls within the bytes of the object itself. This tells the inline
// buffer from a separate block without access to private members.
bool IsInline(const MvVector& v)
{
    // Both pointers become char pointers so that the range is measured in bytes, as sizeof is.
    const char* self = reinterpret_cast<const char*>(&v);
    const char* values = reinterpret_cast<const char*>(v.GetBuffer());
    return values >= self && values < self + sizeof(MvVector);
}

MvVector FromText(const char* text)
{
    MvVector v;
    v.FromString(text);
    return v;
}

// A null format is passed on as it is and selects Write's own default, which prints six decimals.
std::string WriteBlock(const MvVector& v, const char* format = nullptr)
{
    MvBuffer buffer;
    v.Write(buffer, format);
    // Built from pointer and length, so a zero byte in the output would stay in the string and
    // fail the comparison instead of cutting it short.
    return std::string(buffer.GetString().c_str(), size_t(buffer.GetString().GetLength()));
}

// The vector comes in by value: Read starts from its old values and type, which lets tests see
// what survives, while the caller's object is touched only if the result is assigned back.
MvVector ReadBlock(const std::string& text, MvVector v = MvVector())
{
    MvBuffer buffer(text.data(), text.size());
    v.Read(buffer);
    return v;
}

}  // namespace

// Storage and sharing.

TEST(MvVector, SmallVectorsLiveInsideTheObjectAndNeverAllocate)
{
    // GTEST_SKIP returns from the test, so nothing below runs without a working counter.
    if (!MvAllocationCount::Available())
        GTEST_SKIP() << "allocation hooks need a sanitizer build";
    const MvVector a(3, kLab, 50.0, 10.0, -20.0);
    const MvVector b(8, 0, 1.0, 2.0, 3.0, 4.0);
    // Counted after a and b exist, so only the steps from here to the check matter, including
    // their temporaries.
    const long before = MvAllocationCount::Now();
    MvVector c = a;
    MvVector d(b);
    // From (50, 10, -20) this gives (100, 20, -40), and the next line gives (200, 40, -80) - (50,
    // 10, -20) = (150, 30, -60).
    c += a;
    c = c * 2.0 - a;
    d = Multiply(d, b);
    d.SetDim(5);
    d.SetDim(7);
    // Brings d from 7 back to 8 values, the most the inline buffer holds; a ninth would need a
    // block.
    d.Insert(2, 9.0);
    d.RemoveAt(0);
    const MvVector e = ElementMax(c, a).Pow(2.0);
    // Must come before the value checks, because the std::vector objects used there allocate too.
    EXPECT_EQ(MvAllocationCount::Now(), before);
    EXPECT_TRUE(IsInline(c) && IsInline(d) && IsInline(e));
    EXPECT_EQ(ValuesOf(c), (std::vector<double>{150, 30, -60}));
    EXPECT_EQ(c.GetColorType(), kLab);
}

TEST(MvVector, CopiesShareALongVectorUntilOneWrites)
{
    // Twenty values do not fit inline, so they live in a block that copies can share.
    const MvVector source = Ramp(20);
    MvVector copy = source;
    EXPECT_EQ(copy.GetBuffer(), source.GetBuffer());
    if (MvAllocationCount::Available()) {
        const long before = MvAllocationCount::Now();
        MvVector more = source;
        MvVector assigned;
        // Assignment to an existing vector has to take up the shared block as well, not only copy
        // construction.
        assigned = more;
        EXPECT_EQ(MvAllocationCount::Now(), before);
    }

    // Writing through the non-const operator[] first gives copy a block of its own; without that,
    // source[3] would change too.
    copy[3] = 99.0;
    EXPECT_NE(copy.GetBuffer(), source.GetBuffer());
    EXPECT_EQ(source[3], 3.0);
    EXPECT_EQ(copy[3], 99.0);
    // The private copy has the whole capacity: shrinking and growing back stays in it.
    const double* privateBlock = copy.GetBuffer();
    // Dropping to 5 and returning to 20 keeps indexes 0 to 4 and zeroes 5 to 19, although the
    // block still held the old numbers there.
    copy.SetDim(5);
    copy.SetDim(20);
    EXPECT_EQ(copy.GetBuffer(), privateBlock);
    EXPECT_EQ(copy[4], 4.0);
    EXPECT_EQ(copy[5], 0.0);
}

TEST(MvVector, WritesThroughASharedBlockLeaveOtherOwnersUnchanged)
{
    const MvVector original = Ramp(20);
    // Captureless lambdas convert to this plain function pointer, so every write path fits into
    // one table.
    struct Case {
        const char* name;
        void (*write)(MvVector&);
    };
    const Case cases[] = {
        {"Assign", [](MvVector& v) { v.Assign(MvRampVector(12, kRGB, 5.0, 1.0)); }},
        {"SetDim growth inside the capacity", [](MvVector& v) {
             // Growing back zeroes indexes 10 to 19. Done in the shared block, that would wipe the
             // second half of the original, even though the capacity is sufficient.
             v.SetDim(10);
             v.SetDim(20);
         }},
        {"GetValueRef", [](MvVector& v) { v.GetValueRef(0) = -1.0; }},
        {"SetValues", [](MvVector& v) { v.SetValues(2, 7.0, 8.0); }},
        {"SetData", [](MvVector& v) {
             const double values[] = {1, 1, 1};
             v.SetData(3, values);
         }},
        {"FromString", [](MvVector& v) { v.FromString("4 5 6"); }},
        {"Fill", [](MvVector& v) { v.Fill(2.0); }},
        {"Clip", [](MvVector& v) { v.Clip(2.0, 3.0); }},
        {"Clip by vectors", [](MvVector& v) { v.Clip(MvVector(1, 0, 5.0), MvVector()); }},
        {"Sort", [](MvVector& v) {
             // The ramp is already in order, so it is negated to give Sort something to move.
             v *= -1.0;
             v.Sort();
         }},
        {"Insert", [](MvVector& v) { v.Insert(0, 5.0); }},
        {"RemoveAt", [](MvVector& v) { v.RemoveAt(0); }},
        {"operator/=", [](MvVector& v) { v /= 2.0; }},
        {"operator+=", [](MvVector& v) { v += 1.0; }},
        {"operator-=", [](MvVector& v) { v -= Ramp(20); }},
        {"FromUInt8", [](MvVector& v) {
             // With bounds 0 and 1 the codes 255 and 0 stand for 1.0 and 0.0, and the vector
             // shrinks to the two channels of the bounds.
             const unsigned char codes[] = {255, 0};
             v.FromUInt8(codes, MvVector(2), MvVector(2, 0, 1.0, 1.0));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per case, so each write starts from a block that is really shared.
        MvVector copy = original;
        c.write(copy);
        // Compared with a newly built ramp, since anything that shares the block would change
        // along with it.
        EXPECT_EQ(ValuesOf(original), ValuesOf(Ramp(20)));
        EXPECT_NE(copy.GetBuffer(), original.GetBuffer());
    }
}

TEST(MvVector, NoOpArithmeticKeepsTheBlockShared)
{
    // Twelve values force a separate block. Inline vectors have an address each, so equal pointers
    // could not show sharing there.
    const MvVector original = Ramp(12);
    MvVector copy = original;
    // Multiplying or dividing by 1 and adding or subtracting 0 must return before the step that
    // makes the block private; otherwise a neutral operation would cost a full copy.
    copy *= 1.0;
    copy /= 1.0;
    copy += 0.0;
    copy -= 0.0;
    EXPECT_EQ(copy.GetBuffer(), original.GetBuffer());
    EXPECT_EQ((original * 1.0).GetBuffer(), original.GetBuffer());
    EXPECT_EQ((1.0 * original).GetBuffer(), original.GetBuffer());
    EXPECT_EQ((original / 1.0).GetBuffer(), original.GetBuffer());
    EXPECT_EQ(original.Pow(1.0).GetBuffer(), original.GetBuffer());
    EXPECT_EQ(original.PowSigned(1.0).GetBuffer(), original.GetBuffer());
    // Resampling to the present size counts as neutral too and returns a sharing copy.
    EXPECT_EQ(original.Resample(12).GetBuffer(), original.GetBuffer());
}

TEST(MvVector, SetDimKeepsBlocksAndZeroesGrownValues)
{
    MvVector v = Ramp(20);
    const double* block = v.GetBuffer();
    v.SetDim(5);
    EXPECT_EQ(v.GetBuffer(), block);  // shrinking keeps the block, also below 9
    EXPECT_FALSE(IsInline(v));
    v.SetDim(12);
    // 12 is still within the 20 values the block was made for, so growth stays in place and only
    // indexes 5 to 11 are zeroed.
    EXPECT_EQ(v.GetBuffer(), block);
    EXPECT_EQ(ValuesOf(v), (std::vector<double>{0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0}));

    MvVector small(3, kLab, 1.0, 2.0, 3.0);
    small.SetDim(9);  // beyond the inline buffer: a block of exactly 9
    EXPECT_FALSE(IsInline(small));
    EXPECT_EQ(ValuesOf(small), (std::vector<double>{1, 2, 3, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(small.GetColorType(), kLab);
    const double* nine = small.GetBuffer();
    small.SetDim(10);  // beyond the block: a new one
    EXPECT_NE(small.GetBuffer(), nine);
    EXPECT_EQ(small[8], 0.0);
    EXPECT_EQ(small[2], 3.0);

    // The same rule inside the object: 3 and 4 are cut off by the shrink and must come back as
    // zeros, not as the old numbers.
    MvVector inlineShrink(6, 0, 1.0, 2.0, 3.0, 4.0);
    inlineShrink.SetDim(2);
    inlineShrink.SetDim(4);
    EXPECT_EQ(ValuesOf(inlineShrink), (std::vector<double>{1, 2, 0, 0}));
}

TEST(MvVector, NegativeDimensionIsAMarkerWithoutValues)
{
    MvVector v(5, kRGB, 1.0, 2.0, 3.0, 4.0);
    // A negative dimension is stored as given instead of being rejected or turned into 0, and
    // copies and assignments carry it on.
    v.SetDim(-3);
    EXPECT_EQ(v.GetDim(), -3);
    EXPECT_STREQ(v.ToString().c_str(), "");
    EXPECT_MV_ERROR(v.GetValue(0), MvErr::IndexError);
    const MvVector copy = v;
    EXPECT_EQ(copy.GetDim(), -3);
    MvVector assigned;
    assigned = v;
    EXPECT_EQ(assigned.GetDim(), -3);
    // Reductions and lookups treat a marker like an empty vector: the sum is 0, Max has nothing to
    // return and fails, and Lookup hands back its argument.
    EXPECT_EQ(v.Sum(), 0.0);
    EXPECT_MV_ERROR(v.Max(), MvErr::DimMismatch);
    EXPECT_EQ(v.Lookup(0.25), 0.25);
    // Growing from a marker starts from zeros.
    v.SetDim(2);
    EXPECT_EQ(ValuesOf(v), (std::vector<double>{0, 0}));

    const MvVector constructed(-4, kLab);
    EXPECT_EQ(constructed.GetDim(), -4);
    // The marker adds no values and must not enter the size sum, which would give 20 - 4 = 16.
    EXPECT_EQ(MvVector(20).Concat(constructed).GetDim(), 20);
}

TEST(MvVector, Constructors)
{
    // Ten values exceed the inline buffer, so the constructor also has to fill a separate block.
    const double values[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const MvVector fromArray(10, kRGB, values);
    EXPECT_EQ(fromArray.GetDim(), 10);
    EXPECT_EQ(fromArray.GetColorType(), kRGB);
    EXPECT_EQ(fromArray[9], 10.0);
    // A null array is allowed and leaves the values at zero.
    EXPECT_EQ(ValuesOf(MvVector(3, 0, nullptr)), (std::vector<double>{0, 0, 0}));
    // Up to four values can be listed. Those beyond the dimension are ignored, and places without
    // a listed value are zero.
    EXPECT_EQ(ValuesOf(MvVector(2, 0, 1.0, 2.0, 3.0, 4.0)), (std::vector<double>{1, 2}));
    EXPECT_EQ(ValuesOf(MvVector(6, 0, 1.0, 2.0)), (std::vector<double>{1, 2, 0, 0, 0, 0}));
    EXPECT_EQ(MvVector(12, 0, 1.0, 2.0, 3.0, 4.0)[11], 0.0);
    const MvVector empty;
    EXPECT_EQ(empty.GetDim(), 0);
    EXPECT_EQ(empty.GetColorType(), 0);

    const MvVector fromData(MvRampVector(11, kLab, 1.0, 0.5));
    EXPECT_EQ(fromData.GetDim(), 11);
    EXPECT_EQ(fromData.GetColorType(), kLab);
    // The ramp starts at 1.0 with step 0.5, so index 10 holds 1.0 + 10 * 0.5 = 6.
    EXPECT_EQ(fromData[10], 6.0);

    MvVector moved = Ramp(12);
    const double* block = moved.GetBuffer();
    // A move hands over the block itself, so the address stays the same and the source is left
    // with dimension 0.
    MvVector target(std::move(moved));
    EXPECT_EQ(target.GetBuffer(), block);
    EXPECT_EQ(moved.GetDim(), 0);  // NOLINT: the moved-from state is defined
    MvVector assigned(3);
    // The target held three inline values before; the assignment replaces them with the block
    // instead of copying twelve numbers.
    assigned = std::move(target);
    EXPECT_EQ(assigned.GetBuffer(), block);
    EXPECT_EQ(assigned[11], 11.0);
}

TEST(MvVector, ValueAccessChecksTheIndex)
{
    MvVector v(3, 0, 1.0, 2.0, 3.0);
    // Just before the first value, just past the last one, and far outside.
    for (int i : {-1, 3, 100}) {
        SCOPED_TRACE(i);
        EXPECT_MV_ERROR(v.GetValue(i), MvErr::IndexError);
        EXPECT_MV_ERROR(v.GetValueRef(i), MvErr::IndexError);
        EXPECT_MV_ERROR(v[i], MvErr::IndexError);
        // as_const selects the const overload, so both forms of operator[] are shown to check the
        // index.
        EXPECT_MV_ERROR(std::as_const(v)[i], MvErr::IndexError);
    }
    v.GetValueRef(1) = 5.0;
    EXPECT_EQ(v.GetValue(1), 5.0);

    // SetValues sets the dimension as well, here from 3 to 4.
    v.SetValues(4, 1.5, 2.5, 3.5, 4.5);
    double out[4] = {};
    // GetData takes no length and copies as many doubles as the dimension, so the destination
    // needs room for all of them.
    v.GetData(out);
    EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double>{1.5, 2.5, 3.5, 4.5}));
    const double data[] = {9, 8};
    v.SetData(2, data);
    EXPECT_EQ(ValuesOf(v), (std::vector<double>{9, 8}));
}

TEST(MvVector, InequalityComparesDimensionsAndBitsNotTypes)
{
    EXPECT_FALSE(MvVector(2, kLab, 1.0, 2.0) != MvVector(2, kRGB, 1.0, 2.0));
    // The two zeros are equal under ==, but their sign bits differ, and the comparison works on
    // bits.
    EXPECT_TRUE(MvVector(1, 0, -0.0) != MvVector(1, 0, 0.0));
    EXPECT_TRUE(MvVector(2, 0, 1.0, 2.0) != MvVector(3, 0, 1.0, 2.0));
    EXPECT_TRUE(MvVector(2, 0, 1.0, 2.0) != MvVector(2, 0, 1.0, 2.5));
    EXPECT_FALSE(MvVector() != MvVector());
    // Markers compare by their dimension alone; the 4 and 7 values held before play no part.
    MvVector a(4), b(7);
    a.SetDim(-2);
    b.SetDim(-2);
    EXPECT_FALSE(a != b);
    const MvVector nan(1, 0, kNaN);
    const MvVector same = nan;  // one storage: equal even with NaN
    EXPECT_FALSE(nan != same);
}

// Arithmetic.

TEST(MvVector, InPlaceArithmetic)
{
    MvVector v(3, kLab, 1.0, 2.0, 4.0);
    // The values run (2, 4, 8), (3, 5, 9), (2.5, 4.5, 8.5), (1.25, 2.25, 4.25). Binary fractions
    // like these are exact, so equality is a fair test.
    v *= 2.0;
    v += 1.0;
    v -= 0.5;
    v /= 2.0;
    EXPECT_EQ(ValuesOf(v), (std::vector<double>{1.25, 2.25, 4.25}));
    v += MvVector(3, 0, 1.0, 1.0, 1.0);
    v -= MvVector(3, 0, 0.25, 0.25, 0.25);
    EXPECT_EQ(ValuesOf(v), (std::vector<double>{2, 3, 5}));
    // Source and target are the same object here; each value must be read before it is
    // overwritten.
    v += v;
    EXPECT_EQ(ValuesOf(v), (std::vector<double>{4, 6, 10}));
    EXPECT_EQ(v.GetColorType(), kLab);

    // The divisor and the dimensions have to be checked before the first value changes, as the
    // unchanged result below confirms.
    EXPECT_MV_ERROR(v /= 0.0, MvErr::DivZero);
    EXPECT_MV_ERROR(v += MvVector(2), MvErr::DimMismatch);
    EXPECT_MV_ERROR(v -= MvVector(4), MvErr::DimMismatch);
    EXPECT_EQ(ValuesOf(v), (std::vector<double>{4, 6, 10}));
}

TEST(MvVector, FreeArithmeticIsTypedLikeTheFirstOperand)
{
    // Both vectors have 0 at index 2, so Divide meets a zero divisor there: with false it keeps
    // the 0 of a, with true or by default it raises DivZero.
    const MvVector a(3, kLab, 6.0, -2.0, 0.0);
    const MvVector b(3, kRGB, 3.0, 4.0, 0.0);
    struct Case {
        const char* name;
        MvVector result;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"plus", a + b, {9, 2, 0}},
        {"minus", a - b, {3, -6, 0}},
        {"Multiply", Multiply(a, b), {18, -8, 0}},
        {"Divide keeping a", Divide(a, b, false), {2, -0.5, 0}},
        {"ElementMax", ElementMax(a, b), {6, 4, 0}},
        {"ElementMin", ElementMin(a, b), {3, -2, 0}},
        {"times", a * 0.5, {3, -1, 0}},
        {"times from the left", 0.5 * a, {3, -1, 0}},
        {"divided", a / 2.0, {3, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ValuesOf(c.result), c.expected);
        EXPECT_EQ(c.result.GetColorType(), kLab);
    }
    // 6 * 3 + (-2) * 4 + 0 * 0 = 10.
    EXPECT_EQ(DotProduct(a, b), 10.0);
    EXPECT_EQ(DotProduct(MvVector(), MvVector()), 0.0);

    EXPECT_MV_ERROR(Divide(a, b), MvErr::DivZero);
    EXPECT_MV_ERROR(Divide(a, b, true), MvErr::DivZero);
    EXPECT_MV_ERROR(a / 0.0, MvErr::DivZero);
    const MvVector shorter(2);
    EXPECT_MV_ERROR(a + shorter, MvErr::DimMismatch);
    EXPECT_MV_ERROR(a - shorter, MvErr::DimMismatch);
    EXPECT_MV_ERROR(Multiply(a, shorter), MvErr::DimMismatch);
    EXPECT_MV_ERROR(Divide(a, shorter), MvErr::DimMismatch);
    EXPECT_MV_ERROR(ElementMax(a, shorter), MvErr::DimMismatch);
    EXPECT_MV_ERROR(ElementMin(a, shorter), MvErr::DimMismatch);
    EXPECT_MV_ERROR(DotProduct(a, shorter), MvErr::DimMismatch);
}

TEST(MvVector, DivisionOperatorMultipliesByTheReciprocal)
{
    const MvVector v(1, 0, 5.0);
    const MvVector quotient = v / 3.0;
    MvVector inPlace = v;
    inPlace /= 3.0;
    // The free operator computes 1/3 once and multiplies, while the in-place one divides each
    // value. They can differ in the last bit, so the comparison is bitwise; swapping one method
    // for the other would change results.
    EXPECT_TRUE(SameBits(quotient[0], 5.0 * (1.0 / 3.0)));
    EXPECT_TRUE(SameBits(inPlace[0], 5.0 / 3.0));
    EXPECT_TRUE(quotient != inPlace);  // 1.6666666666666665 against ...67
}

// Editing.

TEST(MvVector, InsertAndRemove)
{
    MvVector v(3, kLab, 1.0, 2.0, 3.0);
    v.Insert(3, 4.0);  // dim appends
    v.Insert(0, 0.0);
    v.Insert(2, 1.5);
    EXPECT_EQ(ValuesOf(v), (std::vector<double>{0, 1, 1.5, 2, 3, 4}));
    // The vector now has 6 values, so 6 would still append and 7 is the first index refused.
    EXPECT_MV_ERROR(v.Insert(7, 1.0), MvErr::IndexError);
    EXPECT_MV_ERROR(v.Insert(-1, 1.0), MvErr::IndexError);
    v.RemoveAt(2);
    // After index 2 is gone the vector is (0, 1, 2, 3, 4), so index 4 is its last value.
    v.RemoveAt(4);
    EXPECT_EQ(ValuesOf(v), (std::vector<double>{0, 1, 2, 3}));
    // Unlike Insert, RemoveAt does not accept the dimension itself, because no value stands there.
    EXPECT_MV_ERROR(v.RemoveAt(4), MvErr::IndexError);
    EXPECT_MV_ERROR(v.RemoveAt(-1), MvErr::IndexError);
    EXPECT_EQ(v.GetColorType(), kLab);

    // Across the inline limit in both directions.
    MvVector grow = Ramp(8);
    // The ninth value moves the vector from the inline buffer to a block in the middle of the
    // edit, so values on both sides of the gap must come across.
    grow.Insert(4, 40.0);
    EXPECT_EQ(ValuesOf(grow), (std::vector<double>{0, 1, 2, 3, 40, 4, 5, 6, 7}));
    grow.RemoveAt(0);
    EXPECT_EQ(ValuesOf(grow), (std::vector<double>{1, 2, 3, 40, 4, 5, 6, 7}));
}

TEST(MvVector, RangesResolveOrFail)
{
    struct Case {
        int first;
        int last;
        double sum;  // NaN: error 7
    };
    // A negative first index means the start and a last index of -1 means the end, so 2..-1 sums 3
    // + 4 = 7. Reversed ranges and indexes from 4 on fail; they are not trimmed to fit.
    const Case cases[] = {
        {-1, -1, 10.0},
        {1, 2, 5.0},
        {2, -1, 7.0},
        {-5, 1, 3.0},
        {3, 3, 4.0},
        {2, 1, kNaN},
        {0, 4, kNaN},
        {4, -1, kNaN},
    };
    const MvVector v(4, 0, 1.0, 2.0, 3.0, 4.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        // isnan is needed because NaN compares unequal even to itself.
        if (std::isnan(c.sum)) {
            EXPECT_MV_ERROR(v.Sum(c.first, c.last), MvErr::IndexError);
            // Works on a copy so that the check after the two failed edits can show that neither
            // wrote anything.
            MvVector w = v;
            EXPECT_MV_ERROR(w.Fill(0.0, c.first, c.last), MvErr::IndexError);
            EXPECT_MV_ERROR(w.Sort(c.first, c.last), MvErr::IndexError);
            EXPECT_FALSE(w != v);
        } else {
            EXPECT_EQ(v.Sum(c.first, c.last), c.sum);
        }
    }
    MvVector w = v;
    w.Fill(9.0, 1, 2);
    EXPECT_EQ(ValuesOf(w), (std::vector<double>{1, 9, 9, 4}));
}

TEST(MvVector, EmptyVectorsIgnoreWholeRangeEdits)
{
    MvVector empty;
    // The default range of an empty vector resolves to no values and is accepted, while the
    // explicit range 0..0 below names a missing index and fails.
    empty.Fill(1.0);
    empty.Sort();
    empty.Clip(0.0, 1.0);
    empty.Clip(MvVector(), MvVector());
    EXPECT_EQ(empty.GetDim(), 0);
    EXPECT_MV_ERROR(empty.Fill(1.0, 0, 0), MvErr::IndexError);
}

TEST(MvVector, ClipBoundsEveryValueOrOnlyTheBoundedIndexes)
{
    const MvVector v = MakeVector({-2.0, 0.5, 3.0, -7.0, 9.0});
    MvVector byValues = v;
    byValues.Clip(0.0, 1.0);
    EXPECT_EQ(ValuesOf(byValues), (std::vector<double>{0, 0.5, 1, 0, 1}));
    MvVector part = v;
    // Only indexes 2 and 3 are bounded: 3 becomes 1 and -7 becomes 0, while -2 and 9 stay although
    // they lie outside 0..1.
    part.Clip(0.0, 1.0, 2, 3);
    EXPECT_EQ(ValuesOf(part), (std::vector<double>{-2, 0.5, 1, 0, 9}));

    // min has 2 entries, max 4: index 4 stays unbounded above, 2..4 below.
    MvVector byVectors = v;
    // Index 0 rises from -2 to 0, index 1 from 0.5 to 1, and index 2 falls from 3 to 2. Index 3
    // has only an upper bound, so -7 stays.
    byVectors.Clip(MvVector(2, 0, 0.0, 1.0), MvVector(4, 0, 5.0, 5.0, 2.0, 5.0));
    EXPECT_EQ(ValuesOf(byVectors), (std::vector<double>{0, 1, 2, -7, 9}));
}

TEST(MvVector, SortMatchesAReferenceSort)
{
    // A fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> pick(-20, 20);
    // The sizes include both sides of the inline limit of 8.
    for (int n : {1, 2, 3, 8, 9, 17, 100}) {
        SCOPED_TRACE(n);
        MvVector v(n);
        std::vector<double> expected;
        for (int i = 0; i < n; ++i) {
            // Quarters from -5 to 5 allow only 41 different values, so the run of 100 must contain
            // duplicates.
            v[i] = pick(random) / 4.0;
            expected.push_back(v[i]);
        }
        std::sort(expected.begin(), expected.end());
        MvVector sorted = v;
        sorted.Sort();
        EXPECT_EQ(ValuesOf(sorted), expected);
        // With fewer than three values the range 1..n-2 would be reversed and refused; with three
        // it holds the single middle value.
        if (n >= 3) {
            MvVector middle = v;
            middle.Sort(1, n - 2);
            std::vector<double> part = ValuesOf(v);
            // The standard range ends before its second iterator, so end() - 1 matches the
            // inclusive last index n - 2.
            std::sort(part.begin() + 1, part.end() - 1);
            EXPECT_EQ(ValuesOf(middle), part);
        }
    }
}

// Reductions.

TEST(MvVector, Reductions)
{
    const MvVector v(4, 0, 3.0, -7.0, 7.0, 1.0);
    EXPECT_EQ(v.Sum(), 4.0);
    EXPECT_EQ(v.Mean(), 1.0);
    // 9 + 49 + 49 + 1 = 108.
    EXPECT_EQ(v.SquaredNorm(), 108.0);
    EXPECT_EQ(v.Norm(), std::sqrt(108.0));
    EXPECT_EQ(v.Max(), 7.0);
    EXPECT_EQ(v.Min(), -7.0);
    EXPECT_EQ(v.AbsMax(), -7.0);  // ties keep the earliest
    EXPECT_EQ(v.AbsMin(), 1.0);
    EXPECT_EQ(v.ArgMax(), 2);
    EXPECT_EQ(v.ArgMax(0, 1), 0);
    EXPECT_EQ(v.Mean(1, 2), 0.0);
    EXPECT_EQ(v.Max(0, 1), 3.0);
    EXPECT_EQ(v.Min(2, 3), 1.0);
    EXPECT_EQ(MvVector(3, 0, 2.0, 5.0, 5.0).ArgMax(), 1);
    // A one-value range is the absolute value, without squaring.
    EXPECT_EQ(MvVector(1, 0, -1e200).Norm(), 1e200);
    EXPECT_EQ(v.Norm(1, 1), 7.0);

    // Sums and norms of nothing are 0, but a mean, an extreme or its index needs at least one
    // value and fails.
    const MvVector empty;
    EXPECT_EQ(empty.Sum(), 0.0);
    EXPECT_EQ(empty.Norm(), 0.0);
    EXPECT_EQ(empty.SquaredNorm(), 0.0);
    EXPECT_MV_ERROR(empty.Mean(), MvErr::DimMismatch);
    EXPECT_MV_ERROR(empty.Max(), MvErr::DimMismatch);
    EXPECT_MV_ERROR(empty.Min(), MvErr::DimMismatch);
    EXPECT_MV_ERROR(empty.AbsMax(), MvErr::DimMismatch);
    EXPECT_MV_ERROR(empty.AbsMin(), MvErr::DimMismatch);
    EXPECT_MV_ERROR(empty.ArgMax(), MvErr::DimMismatch);
}

TEST(MvVector, Distances)
{
    const MvVector a(3, kLab, 1.0, 2.0, 3.0);
    const MvVector b(3, kRGB, 4.0, 6.0, 3.0);
    // The differences are 3, 4 and 0, so the squares add up to 25. The differing color types do
    // not matter.
    EXPECT_EQ(a.SquaredDistance(b), 25.0);
    EXPECT_EQ(a.Distance(b), 5.0);
    EXPECT_EQ(MvVector().Distance(MvVector()), 0.0);
    EXPECT_MV_ERROR(a.Distance(MvVector(2)), MvErr::DimMismatch);
    EXPECT_MV_ERROR(a.SquaredDistance(MvVector(4)), MvErr::DimMismatch);
}

// Tables.

TEST(MvVector, LookupReadsAnEvenlySpacedTable)
{
    struct Case {
        MvVector table;
        double t;
        double expected;
    };
    // The argument scales to the position t * (n - 1): 0.75 in three entries is 1.5, halfway
    // between 10 and 30. Arguments outside 0..1 take the end values, one entry answers for any t,
    // and an empty table returns t itself, NaN included.
    const Case cases[] = {
        {MvVector(2, 0, 0.0, 10.0), 0.5, 5.0},
        {MvVector(3, 0, 0.0, 10.0, 30.0), 0.75, 20.0},
        {MvVector(2, 0, 0.0, 10.0), -1.0, 0.0},
        {MvVector(2, 0, 0.0, 10.0), 2.0, 10.0},
        {MvVector(1, 0, 4.0), 0.7, 4.0},
        {MvVector(), 0.3, 0.3},
        {MvVector(), kNaN, kNaN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.table.ToString() << " at " << c.t);
        // Compared by bits because the NaN case would fail an ordinary equality test.
        EXPECT_TRUE(SameBits(c.table.Lookup(c.t), c.expected)) << c.table.Lookup(c.t);
    }
    EXPECT_MV_ERROR(MvVector(2, 0, 0.0, 1.0).Lookup(kNaN), MvErr::IndexError);
}

TEST(MvVector, InverseLookupOfRisingFallingAndFlatTables)
{
    struct Case {
        const char* name;
        MvVector table;
        double y;
        double expected;
    };
    // Results are positions divided by n - 1. For the squares, 2.5 lies halfway between 1 and 4,
    // which is position 1.5 of 3, so 0.5. A plateau answers with its last index, 2 of 3. A flat
    // table follows the falling rule for other values: above gives 0, below gives 1.
    const Case cases[] = {
        {"rising", MvVector(2, 0, 0.0, 10.0), 5.0, 0.5},
        {"falling", MvVector(2, 0, 10.0, 0.0), 5.0, 0.5},
        {"flat at its value", MvVector(2, 0, 4.0, 4.0), 4.0, 0.0},
        {"flat above", MvVector(2, 0, 4.0, 4.0), 5.0, 0.0},
        {"flat below", MvVector(2, 0, 4.0, 4.0), 3.0, 1.0},
        {"rising below", MvVector(2, 0, 0.0, 10.0), -1.0, 0.0},
        {"rising above", MvVector(2, 0, 0.0, 10.0), 11.0, 1.0},
        {"falling above", MvVector(3, 0, 9.0, 4.0, 1.0), 10.0, 0.0},
        {"falling below", MvVector(3, 0, 9.0, 4.0, 1.0), 0.0, 1.0},
        {"falling middle", MvVector(3, 0, 9.0, 4.0, 1.0), 2.5, 0.75},
        {"squares", MvVector(4, 0, 0.0, 1.0, 4.0, 9.0), 2.5, 0.5},
        {"plateau", MvVector(4, 0, 0.0, 5.0, 5.0, 10.0), 5.0, 2.0 / 3.0},
        {"step within 1e-8", MvVector(4, 0, 0.0, 0.5, 0.5 + 1e-9, 1.0), 0.5 + 5e-10, 0.5},
        {"one value", MvVector(1, 0, 0.25), 7.0, 0.25},
        {"empty", MvVector(), 0.4, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.table.InverseLookup(c.y), c.expected);
    }
    // Inverse of the forward lookup on a strictly rising table.
    const MvVector curve = MakeVector({0.0, 0.1, 0.35, 0.7, 1.0});
    for (double t : {0.05, 0.3, 0.5, 0.93})
        EXPECT_NEAR(curve.InverseLookup(curve.Lookup(t)), t, 1e-12);
}

TEST(MvVector, ResampleSpreadsValuesOverTheTable)
{
    const MvVector table(2, kRGB, 0.0, 10.0);
    // Five values sample the table at 0, 0.25, 0.5, 0.75 and 1.
    const MvVector five = table.Resample(5);
    EXPECT_EQ(ValuesOf(five), (std::vector<double>{0, 2.5, 5, 7.5, 10}));
    EXPECT_EQ(five.GetColorType(), kRGB);
    // An empty table is the identity, so the samples are the positions themselves.
    EXPECT_EQ(ValuesOf(MvVector().Resample(3)), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(ValuesOf(table.Resample(2)), ValuesOf(table));
    EXPECT_EQ(MvVector(1, 0, 3.0).Resample(1)[0], 3.0);  // its own size is a copy
    // One target value leaves no step between 0 and 1 to spread over, so size 1 fails unless the
    // table already has that size.
    EXPECT_MV_ERROR(table.Resample(1), MvErr::DimMismatch);
    EXPECT_MV_ERROR(table.Resample(0), MvErr::DimMismatch);
}

TEST(MvVector, PowersAndTheirSpecialCases)
{
    struct Case {
        const char* name;
        MvVector result;
        std::vector<double> expected;
    };
    const MvVector v(4, kLab, 0.0, 2.0, -3.0, 4.0);
    // Zero stays 0 even for exponent 0, where std::pow would return 1. PowSigned raises the
    // magnitude and puts the sign back, so -3 gives -9 for exponent 2 and -1 for exponent 0, where
    // Pow gives 9 and 1.
    const Case cases[] = {
        {"Pow 0", v.Pow(0.0), {0, 1, 1, 1}},
        {"Pow 0.5", MvVector(2, 0, 4.0, 0.25).Pow(0.5), {2, 0.5}},
        {"Pow 2", v.Pow(2.0), {0, 4, 9, 16}},
        {"Pow 3", v.Pow(3.0), {0, 8, -27, 64}},
        {"PowSigned 0", v.PowSigned(0.0), {0, 1, -1, 1}},
        {"PowSigned 2", v.PowSigned(2.0), {0, 4, -9, 16}},
        {"PowSigned 0.5", v.PowSigned(0.5), {0, std::sqrt(2.0), -std::sqrt(3.0), 2}},
        {"PowSigned 3", v.PowSigned(3.0), {0, 8, -27, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ValuesOf(c.result), c.expected);
        // The Pow 0.5 case has two values and no type, because v contains -3, which has no real
        // square root. The dimension tells the two apart.
        EXPECT_EQ(c.result.GetColorType(), c.result.GetDim() == 4 ? kLab : 0);
    }
    EXPECT_EQ(MvVector(1, 0, kNaN).Pow(0.0)[0], 1.0);  // NaN counts as not 0
}

// Code conversions.

TEST(MvVector, ToUInt8AndToUInt16RoundBetweenTheChannelBounds)
{
    struct Case {
        double value;
        double min;
        double max;
        unsigned code8;
        unsigned code16;
    };
    // The value is scaled to 0..1 between the bounds, limited, multiplied by 255 or 65535 and
    // rounded: 0.998 * 255 = 254.49 gives 254, and 0.9981 * 255 = 254.52 gives 255. Reversed
    // bounds work as well: 50 in 100..0 is again one half.
    const Case cases[] = {
        {0.998, 0.0, 1.0, 254, 65404},
        {0.9981, 0.0, 1.0, 255, 65410},
        {0.99999, 0.0, 1.0, 255, 65534},
        {-0.1, 0.0, 1.0, 0, 0},
        {1.5, 0.0, 1.0, 255, 65535},
        {0.5, 0.0, 1.0, 128, 32768},
        {0.0, -128.0, 128.0, 128, 32768},
        {50.0, 100.0, 0.0, 128, 32768},
        {3.0, 2.0, 2.0, 0, 0},  // a degenerate range gives code 0
        {kNaN, 0.0, 1.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.min << ".." << c.max);
        const MvVector v(1, 0, c.value);
        // 77 is not an expected code in any case, so a call that writes nothing is noticed.
        unsigned char code8 = 77;
        unsigned short code16 = 77;
        v.ToUInt8(&code8, MvVector(1, 0, c.min), MvVector(1, 0, c.max));
        v.ToUInt16(&code16, MvVector(1, 0, c.min), MvVector(1, 0, c.max));
        EXPECT_EQ(code8, c.code8);
        EXPECT_EQ(code16, c.code16);
    }
}

TEST(MvVector, CodeConversionsPerChannelAndTheirFailures)
{
    const MvVector min(3, 0, 0.0, -128.0, -128.0);
    const MvVector max(3, 0, 100.0, 128.0, 128.0);
    const MvVector lab(3, kLab, 50.0, 0.0, 127.0);
    unsigned short codes16[3];
    lab.ToUInt16(codes16, min, max);
    EXPECT_EQ(codes16[0], 32768);
    EXPECT_EQ(codes16[1], 32768);
    // Starts with five values to show that the dimension then follows the bounds, while the color
    // type is kept.
    MvVector back(5, kLab);
    back.FromUInt16(codes16, min, max);
    EXPECT_EQ(back.GetDim(), 3);
    EXPECT_EQ(back.GetColorType(), kLab);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(back[i], lab[i], 256.0 / 65535);

    unsigned char codes8[3];
    lab.ToUInt8(codes8, min, max);
    // (127 + 128) / 256 * 255 is just above 254.
    EXPECT_EQ(codes8[2], 254);
    back.FromUInt8(codes8, min, max);
    // 50 was rounded up to code 128, so it returns as about 50.2; eight bits do not restore it
    // exactly.
    EXPECT_DOUBLE_EQ(back[0], 100.0 * 128 / 255);
    EXPECT_DOUBLE_EQ(back[2], 256.0 * 254 / 255 - 128);

    // Two entries cannot bound three channels, and either bound being short is enough to fail.
    const MvVector shortBound(2);
    EXPECT_MV_ERROR(lab.ToUInt8(nullptr, min, max), MvErr::ArgErr);
    EXPECT_MV_ERROR(lab.ToUInt16(nullptr, min, max), MvErr::ArgErr);
    EXPECT_MV_ERROR(lab.ToUInt8(codes8, shortBound, max), MvErr::ArgErr);
    EXPECT_MV_ERROR(lab.ToUInt16(codes16, min, shortBound), MvErr::ArgErr);
    EXPECT_MV_ERROR(back.FromUInt8(nullptr, min, max), MvErr::ArgErr);
    EXPECT_MV_ERROR(back.FromUInt16(nullptr, min, max), MvErr::ArgErr);
    EXPECT_MV_ERROR(back.FromUInt8(codes8, min, shortBound), MvErr::ArgErr);
    EXPECT_MV_ERROR(back.FromUInt16(codes16, shortBound, max), MvErr::ArgErr);
}

TEST(MvVector, ConcatAndSubVector)
{
    const MvVector a(3, kLab, 1.0, 2.0, 3.0);
    const MvVector b = Ramp(7, kRGB);
    // 3 + 7 values cross the inline limit, and the type comes from the left operand.
    const MvVector both = a.Concat(b);
    EXPECT_EQ(both.GetDim(), 10);
    EXPECT_EQ(both.GetColorType(), kLab);
    EXPECT_EQ(both[2], 3.0);
    EXPECT_EQ(both[9], 6.0);

    EXPECT_EQ(ValuesOf(b.SubVector(2, 3)), (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(ValuesOf(b.SubVector(5)), (std::vector<double>{5, 6}));
    // A start equal to the dimension gives an empty vector; one further is an error.
    EXPECT_EQ(b.SubVector(7).GetDim(), 0);
    EXPECT_EQ(b.SubVector(1).GetColorType(), kRGB);
    EXPECT_MV_ERROR(b.SubVector(8), MvErr::IndexError);
    EXPECT_MV_ERROR(b.SubVector(-1, 2), MvErr::IndexError);
    // Indexes 5 to 7 would be needed but 6 is the last, so the call fails and does not return a
    // shorter piece.
    EXPECT_MV_ERROR(b.SubVector(5, 3), MvErr::IndexError);
}

TEST(MvVector, SharedBlocksAcrossThreads)
{
    // Copies made, written and dropped in several threads: owner counts stay exact
    // (AddressSanitizer reports a block freed too early or never).
    const MvVector source = Ramp(40);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it. source is captured by
        // reference, which holds because the threads are joined before it goes out of scope.
        threads.emplace_back([&source, t] {
            for (int i = 0; i < 2000; ++i) {
                MvVector copy = source;
                // Every third pass writes, so one thread leaves the shared block while others copy
                // or drop it.
                if (i % 3 == 0)
                    copy[0] = t;
                // Adds a second owner of either the shared or the private block, and both copies
                // are dropped at the end of the pass.
                MvVector again = copy;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(ValuesOf(source), ValuesOf(Ramp(40)));
}

// One-line text form.

TEST(MvVector, ToStringFormatsEachValue)
{
    struct Case {
        MvVector v;
        const char* format;
        const char* separator;
        const char* expected;
    };
    // With neither argument the values print as "%f" with spaces between. Once a format is given,
    // a null separator means none, hence "1.02.0". Tabs and line ends that close the format are
    // dropped after the last value only.
    const Case cases[] = {
        {MvVector(2, 0, 1.0, 2.5), nullptr, nullptr, "1.000000 2.500000"},
        {MvVector(), nullptr, nullptr, ""},
        {MvVector(2, 0, 1.0, 2.0), "%.1f", ";", "1.0;2.0"},
        {MvVector(2, 0, 1.0, 2.0), "%.1f", nullptr, "1.02.0"},
        {MvVector(3, 0, 1.0, 2.0, 3.0), "%.0f\t\r\n", ", ", "1\t\r\n, 2\t\r\n, 3"},
        {MvVector(1, 0, -0.5), "%g", nullptr, "-0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_STREQ(c.v.ToString(c.format, c.separator).c_str(), c.expected);
    }
}

TEST(MvVector, FromStringReadsNumbersUpToTheFirstNonNumber)
{
    struct Case {
        const char* text;
        std::vector<double> expected;
    };
    // A comma counts as a decimal point, so "1,2,3" reads as 1.2 and then ,3 as 0.3. Reading stops
    // at the first text that is no number: "4x" still yields 4, but the 5 after it is not reached.
    const Case cases[] = {
        {"", {}},
        {"3 4x 5", {3, 4}},
        {"1,5 2,5", {1.5, 2.5}},
        {"1,2,3", {1.2, 0.3}},
        {" \t\n 7\r\n8 ", {7, 8}},
        {"-1e2 +.5 0x10", {-100, 0.5, 16}},
        {"abc 1", {}},
        {"0.1", {0.1}},  // in full double precision
        {"1 2 3 4 5 6 7 8 9 10 11 12", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Old values and a type are set beforehand to show that the text replaces the former and
        // leaves the latter.
        MvVector v(3, kLab, 9.0, 9.0, 9.0);
        v.FromString(c.text);
        EXPECT_EQ(ValuesOf(v), c.expected);
        EXPECT_EQ(v.GetColorType(), kLab);
    }
}

TEST(MvVector, OneLineFormKeepsFullPrecision)
{
    const MvVector v(4, 0, 0.1, 1.0 / 3.0, -2.718281828459045, 6.02214076e23);
    // 17 significant digits are enough to restore a double exactly. The blank belongs to the
    // format because no default separator is added once a format is given.
    const MvVector back = FromText(v.ToString("%.17g "));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(SameBits(back[i], v[i])) << i;
}

TEST(MvVector, OneLineFormIgnoresTheProcessLocale)
{
    // The object stays in scope to the end of the test, so both printing and parsing below run
    // while it exists.
    const MvCommaLocale locale;
    if (!locale.Active())
        GTEST_SKIP() << "no locale with a decimal comma installed";
    EXPECT_STREQ(MvVector(2, 0, 1.5, -2.25).ToString("%.2f", " ").c_str(), "1.50 -2.25");
    // Reading takes either decimal mark, whatever the locale says.
    EXPECT_EQ(ValuesOf(FromText("1.5 2,5")), (std::vector<double>{1.5, 2.5}));
}

// Block form.

TEST(MvVector, WriteProducesTheBlockByteForByte)
{
    struct Case {
        MvVector v;
        const char* format;
        const char* expected;
    };
    MvVector marker(2);
    marker.SetDim(-3);
    // The dimension is padded to two characters, a tab follows each value including the last, and
    // a vector without values leaves an empty line. 0.125 lies exactly between two results and
    // prints as 0.12 because ties go to the even digit.
    const Case cases[] = {
        {MvVector(3, kLab, 50.0, 0.0, 0.0), nullptr,
            "DIM  3\nTYPE 1281450528\nBEGIN_DATA\n50.000000\t0.000000\t0.000000\t\nEND_DATA\n"},
        {MvVector(), nullptr, "DIM  0\nTYPE 0\nBEGIN_DATA\n\nEND_DATA\n"},
        {MvVector(2, -5, 0.125, 2.0), "%.2f", "DIM  2\nTYPE -5\nBEGIN_DATA\n0.12\t2.00\t\nEND_DATA\n"},
        {Ramp(12), "%g",
            "DIM 12\nTYPE 0\nBEGIN_DATA\n0\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t\nEND_DATA\n"},
        {marker, nullptr, "DIM -3\nTYPE 0\nBEGIN_DATA\n\nEND_DATA\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(WriteBlock(c.v, c.format), c.expected);
    }
    // One stream Write per line.
    MvRecordingStream stream;
    MvVector(2, 0, 1.0, 2.0).Write(stream);
    // The line end after the values goes out together with END_DATA, not with the values.
    EXPECT_EQ(stream.mWrites, (std::vector<std::string>{"DIM  2\n", "TYPE 0\n", "BEGIN_DATA\n",
                                  "1.000000\t2.000000\t", "\nEND_DATA\n"}));
}

TEST(MvVector, WriteThenReadRestoresTheVector)
{
    // The default format keeps six decimals, so the last digit of 50.1234564 is lost on the way.
    const MvVector lab(3, kLab, 50.1234564, -0.5, 128.0);
    const MvVector back = ReadBlock(WriteBlock(lab));
    EXPECT_EQ(back.GetDim(), 3);
    EXPECT_EQ(back.GetColorType(), kLab);
    EXPECT_EQ(ValuesOf(back), (std::vector<double>{50.123456, -0.5, 128}));  // as printed

    // Printed with all digits the values come back exactly, also beyond eight values.
    MvVector spectrum(36, MV_FOURCC('r', 'e', 'f', 'l'));
    for (int i = 0; i < 36; ++i)
        spectrum[i] = std::sin(i * 0.37) / 3.0;
    const MvVector exact = ReadBlock(WriteBlock(spectrum, "%.17g"));
    EXPECT_EQ(exact.GetColorType(), spectrum.GetColorType());
    EXPECT_FALSE(exact != spectrum);
}

TEST(MvVector, ReadAcceptsTheTolerantForms)
{
    struct Case {
        const char* name;
        std::string text;
        int type;
        std::vector<double> expected;
    };
    // Keywords match in either case, # starts a comment up to the line end even after a word,
    // unknown header words are skipped, and a missing TYPE means 0. Unlike in FromString, a word
    // that is no number takes its place as 0. One text is built with a length because it contains
    // a NUL, which separates words here.
    const Case cases[] = {
        {"one line, lower case", "dim 2 type 7 begin_data 1 2 end_data", 7, {1, 2}},
        {"comment lines", "# saved vector\nDIM 2\n# no type\nBEGIN_DATA\n# values\n3 4\nEND_DATA\n", 0, {3, 4}},
        {"comment after a word", "DIM 2 # two values\nTYPE 5 #x\nBEGIN_DATA 5 6 END_DATA", 5, {5, 6}},
        {"comment after the value keyword", "DIM # dimension follows\n 1 BEGIN_DATA 8 END_DATA", 0, {8}},
        {"other words before the data", "CGATS.17 DIM 1 ORIGINATOR x BEGIN_DATA 9 END_DATA", 0, {9}},
        {"CR LF, tabs and NULs", std::string("DIM\t2\r\nBEGIN_DATA\r\n1.5\t2\0END_DATA\r\n", 34), 0, {1.5, 2}},
        {"decimal comma", "DIM 2 BEGIN_DATA 1,5 -2,25 END_DATA", 0, {1.5, -2.25}},
        {"not a number reads as 0", "DIM 2 BEGIN_DATA x 4 END_DATA", 0, {0, 4}},
        {"full precision", "DIM 1 BEGIN_DATA 0.1 END_DATA", 0, {0.1}},
        {"mixed case keywords", "Dim 1 Type 3 Begin_Data 2 End_Data", 3, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MvVector v = ReadBlock(c.text);
        EXPECT_EQ(v.GetColorType(), c.type);
        EXPECT_EQ(ValuesOf(v), c.expected);
    }
}

TEST(MvVector, ReadOfFewerValuesKeepsWhatSetDimLeaves)
{
    const MvVector v = ReadBlock("DIM 3 BEGIN_DATA 1 END_DATA", MvVector(3, kLab, 7.0, 8.0, 9.0));
    // Only the first of (7, 8, 9) is replaced. The type does not survive in the same way: without
    // a TYPE word it becomes 0.
    EXPECT_EQ(ValuesOf(v), (std::vector<double>{1, 8, 9}));
    EXPECT_EQ(v.GetColorType(), 0);
    const MvVector grown = ReadBlock("DIM 4 BEGIN_DATA 1 END_DATA", MvVector(2, 0, 7.0, 8.0));
    // Growth from 2 to 4 keeps 7 and 8 and adds zeros; then the single value overwrites the 7.
    EXPECT_EQ(ValuesOf(grown), (std::vector<double>{1, 8, 0, 0}));

    // Reading into a vector whose block is shared leaves the other owner alone.
    const MvVector shared = Ramp(20);
    MvVector target = shared;
    // The argument is a further owner of the same block, so Read has to write into a block of its
    // own.
    target = ReadBlock("DIM 20 BEGIN_DATA 5 END_DATA", target);
    EXPECT_EQ(target[0], 5.0);
    EXPECT_EQ(shared[0], 0.0);
}

TEST(MvVector, ReadFailuresLeaveTheVectorUnchanged)
{
    struct Case {
        const char* name;
        std::string text;
        int code;
    };
    // A stream that ends before BEGIN_DATA gives EOFReached, while one that ends among the values
    // gives IndexError, as do too many values. 1048577 is 2^20 + 1. A BEGIN_DATA inside a comment
    // does not count, so that case runs to the end of the stream.
    const Case cases[] = {
        {"more values than the dimension", "DIM 2 BEGIN_DATA 1 2 3 END_DATA", MvErr::IndexError},
        {"no dimension", "TYPE 3 BEGIN_DATA 1 END_DATA", MvErr::ArgErr},
        {"dimension 0 with a value", "DIM 0 BEGIN_DATA 1 END_DATA", MvErr::IndexError},
        {"negative dimension", "DIM -2 BEGIN_DATA END_DATA", MvErr::ArgErr},
        {"dimension not a number", "DIM two BEGIN_DATA 1 END_DATA", MvErr::ArgErr},
        {"dimension too large", "DIM 2000000000 BEGIN_DATA 1 END_DATA", MvErr::ArgErr},
        {"dimension just too large", "DIM 1048577 BEGIN_DATA 1 END_DATA", MvErr::ArgErr},
        {"empty stream", "", MvErr::EOFReached},
        {"ends after DIM", "DIM", MvErr::EOFReached},
        {"ends in the header", "DIM 3\nTYPE 5\n", MvErr::EOFReached},
        {"ends in a comment", "DIM 3 # BEGIN_DATA", MvErr::EOFReached},
        {"ends inside the data", "DIM 3 BEGIN_DATA 1 2", MvErr::IndexError},
        {"ends right after BEGIN_DATA", "DIM 3 BEGIN_DATA", MvErr::IndexError},
        {"word of 512 characters", "DIM 1 BEGIN_DATA " + std::string(512, '1') + " END_DATA", MvErr::BufferTooSmall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvVector v(3, kRGB, 1.0, 2.0, 3.0);
        MvBuffer buffer(c.text.data(), c.text.size());
        EXPECT_MV_ERROR(v.Read(buffer), c.code);
        // Type and values must survive even where the header and some numbers were read before the
        // failure, so a caller can keep using the vector after catching the error.
        EXPECT_EQ(v.GetColorType(), kRGB);
        EXPECT_EQ(ValuesOf(v), (std::vector<double>{1, 2, 3}));
    }
    // 511 characters are a word.
    EXPECT_DOUBLE_EQ(ReadBlock("DIM 1 BEGIN_DATA " + std::string(63, '2') + " END_DATA")[0], 2e63 / 9.0);
    EXPECT_EQ(ReadBlock("DIM 1 BEGIN_DATA " + std::string(511, '0') + " END_DATA")[0], 0.0);
}

// What Write writes, Read reads: an empty vector and the longest numbers "%f" prints.
TEST(MvVector, EveryWrittenBlockReadsBack)
{
    // The longest case prints as a sign, 309 digits, a point and six decimals, 317 characters in
    // all, which fits the word limit of 511. The large values are whole numbers, so "%f" cuts off
    // no fraction.
    const MvVector cases[] = {MvVector(), MvVector(0, kLab),
        MvVector(3, kLab, 1e59, -1.7976931348623157e308, 1.7976931348623157e308), MvVector(1, 0, -1e100)};
    for (const MvVector& v : cases) {
        const std::string text = WriteBlock(v);
        SCOPED_TRACE(text);
        // The target starts with two values and another type, so an empty block has to clear it
        // and still set its own type.
        const MvVector back = ReadBlock(text, MvVector(2, kRGB, 1.0, 2.0));
        EXPECT_EQ(back.GetColorType(), v.GetColorType());
        EXPECT_FALSE(back != v);
    }
}

TEST(MvVector, ReadsConsecutiveBlocksOfOneStream)
{
    const std::string text = WriteBlock(MvVector(2, kLab, 1.0, 2.0)) + WriteBlock(Ramp(10, kRGB), "%g");
    // Takes the base class, so the same steps run on both kinds of stream.
    const auto readBoth = [](MvStream& stream) {
        MvVector first, second;
        first.Read(stream);
        // Works only if the first Read stopped right after its END_DATA; anything taken beyond
        // that would be missing from the second header.
        second.Read(stream);
        EXPECT_EQ(ValuesOf(first), (std::vector<double>{1, 2}));
        EXPECT_EQ(first.GetColorType(), kLab);
        EXPECT_EQ(ValuesOf(second), ValuesOf(Ramp(10)));
        EXPECT_EQ(second.GetColorType(), kRGB);
        MvVector third;
        // Only the last line end remains, so no header can be found.
        EXPECT_MV_ERROR(third.Read(stream), MvErr::EOFReached);
    };
    {
        SCOPED_TRACE("memory buffer");
        MvBuffer buffer(text.data(), text.size());
        readBoth(buffer);
    }
    {
        SCOPED_TRACE("plain stream");
        MvRecordingStream stream(text);
        readBoth(stream);
    }
}
