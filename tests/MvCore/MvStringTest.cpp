/*
 * Exercises a string class whose copies share one buffer until one of them is written, and checks
 * contents, length and buffer capacity after each step. Capacity counts the terminator, so a
 * capacity of 11 holds ten characters. Where exact capacities matter the text pool is emptied
 * first, because a recycled block could be larger than the one asked for. The last tests let
 * several threads copy, read and release one string, which puts the reference count and the length
 * counting under load.
 */
#include "MvCore/MvString.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "MvCore/MvMemoryCache.h"
#include "MvTestSupport.h"

namespace {

// Empties the text pool so capacities follow the growth rule alone.
void ResetPools()
{
    // A slot count of zero drops the kept blocks; the second call turns pooling on again at the
    // process setting for the tests that follow.
    MvMemoryCache<char>::Instance().SetSlotCount(0);
    MvMemoryCache<char>::Instance().SetSlotCount(MvMemoryCacheBase::kProcessSlots);
}

}  // namespace

TEST(MvString, EmptyStringsReadAsEmptyText)
{
    // Default construction and a null pointer allocate nothing, so their capacity is 0. The
    // literal "" gets a real buffer with room for the terminator. All three must still compare and
    // read alike.
    const MvString none;
    const MvString empty("");
    const MvString fromNull(static_cast<const char*>(nullptr));
    for (const MvString* s : {&none, &empty, &fromNull}) {
        EXPECT_EQ(s->GetLength(), 0);
        EXPECT_TRUE(s->IsEmpty());
        EXPECT_TRUE(*s == "");
        EXPECT_TRUE(*s == static_cast<const char*>(nullptr));
        EXPECT_STREQ(s->c_str(), "");
    }
    EXPECT_EQ(none.GetCapacity(), 0);
    EXPECT_EQ(fromNull.GetCapacity(), 0);
    EXPECT_GE(empty.GetCapacity(), 1);
    EXPECT_TRUE(none == empty);
    EXPECT_FALSE(MvString("a") == static_cast<const char*>(nullptr));
    // A zero or negative count gives a string without buffer, although the source text is not
    // empty.
    EXPECT_EQ(MvString("abc", 0).GetCapacity(), 0);
    EXPECT_EQ(MvString("abc", -2).GetCapacity(), 0);
}

TEST(MvString, AppendGrowsByHalfTheCapacity)
{
    ResetPools();
    MvString a;
    a.Append("x", 1);
    EXPECT_EQ(a.GetCapacity(), 2);  // the first append is an Allocate
    a.Append("y", 1);
    EXPECT_EQ(a.GetCapacity(), 10);

    // Operator += takes another route than Append: its first character ends at capacity 10, not 2.
    // From there each growth adds half, rounded down: 10+5=15, 15+7=22, 22+11=33, 33+16=49. The 41
    // characters at the end need 42 bytes, which fit in 49.
    ResetPools();
    MvString b;
    b += 'x';
    EXPECT_EQ(b.GetCapacity(), 10);  // a buffer of capacity 1 first, then growth
    std::vector<int> capacities{b.GetCapacity()};
    for (int i = 0; i < 40; ++i) {
        b += 'x';
        if (b.GetCapacity() != capacities.back())
            capacities.push_back(b.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{10, 15, 22, 33, 49}));
    EXPECT_EQ(b.GetLength(), 41);

    ResetPools();
    MvString c("abc");
    // "abc" has capacity 4. Three characters, 100 more and the terminator give exactly 104, and
    // neither length nor text changes.
    c.Append(nullptr, 100);  // reserves only
    EXPECT_EQ(c.GetLength(), 3);
    EXPECT_EQ(c.GetCapacity(), 104);
    EXPECT_EQ(c, "abc");
}

TEST(MvString, CopiesShareUntilWritten)
{
    MvString a("shared text");
    // Equal c_str() pointers prove that nothing was copied. The += on b must first give b its own
    // buffer, which drops the count on the old one and leaves a as sole owner.
    MvString b(a);
    EXPECT_TRUE(a.IsShared());
    EXPECT_EQ(a.c_str(), b.c_str());
    b += "!";
    EXPECT_EQ(a, "shared text");
    EXPECT_EQ(b, "shared text!");
    EXPECT_FALSE(a.IsShared());

    MvString c;
    c = a;
    // The non-const operator[] has to split the buffer before it returns a reference, since the
    // write through that reference happens later, out of the string's sight.
    c[0] = 'S';
    EXPECT_EQ(a, "shared text");
    EXPECT_EQ(c, "Shared text");

    // The += on the shared b above worked because it splits first. Append leaves that to its
    // caller and throws when the buffer has other owners.
    EXPECT_MV_ERROR(
        {
            MvString d(a);
            MvString e(a);
            e.Append("x", 1);  // Append itself requires an unshared buffer
        },
        MvErr::UnexpectedErr);
}

TEST(MvString, AppendOperators)
{
    MvString s("ab");
    // A zero character adds nothing, so the length stays in step with the terminator.
    s += '\0';
    EXPECT_EQ(s, "ab");
    EXPECT_EQ(s.GetLength(), 2);
    // In the next two appends the source lies in the string's own buffer, which may be replaced by
    // growth, so the source must stay readable until it is copied. "abab" plus its own tail "bab"
    // gives "ababbab".
    s += s;
    EXPECT_EQ(s, "abab");
    s += s.c_str() + 1;
    EXPECT_EQ(s, "ababbab");
    EXPECT_EQ(MvString("x") + MvString("yz"), "xyz");
    EXPECT_EQ(MvString() + MvString(), "");
    // Null is an error here, unlike in the constructor and operator ==, which take it as empty
    // text.
    EXPECT_MV_ERROR(s += static_cast<const char*>(nullptr), MvErr::ArgErr);
}

TEST(MvString, ElementAccessIsBoundedByTheBuffer)
{
    ResetPools();
    MvString s = MvString::WithReserve(10);
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_GE(s.GetCapacity(), 11);
    // With a capacity of 11 the highest index allowed is 9. Index 10 holds the terminator and is
    // refused, so a write through operator[] cannot remove it.
    const int cap = s.GetCapacity();
    EXPECT_EQ(static_cast<const MvString&>(s)[cap - 2], 0);  // beyond the text, inside the buffer
    s[cap - 2] = 'z';
    EXPECT_MV_ERROR((void)s[cap - 1], MvErr::IndexError);
    EXPECT_MV_ERROR((void)s[-1], MvErr::IndexError);
    MvString none;
    EXPECT_MV_ERROR((void)none[0], MvErr::IndexError);

    MvString t("hello world");
    // Index 5 is the blank. A zero written there ends the text, and GetLength must count again
    // instead of answering the old 11.
    t[5] = '\0';
    EXPECT_EQ(t.GetLength(), 5);
    EXPECT_EQ(t, "hello");
}

TEST(MvString, Comparisons)
{
    // Compare returns exactly -1, 0 or 1, while CompareNoCase returns a byte difference, so just
    // its sign is tabled. For "\xc3\xa9" against "z", Compare sees 195 > 122 and gives 1;
    // CompareNoCase sees -61 < 122 and gives a negative number.
    struct Case {
        const char* a;
        const char* b;
        int compare;
        int noCaseSign;
    } const cases[] = {
        {"abc", "abc", 0, 0},     {"abc", "abd", -1, -1},  {"abc", "ab", 1, 1},
        {"\xc3\xa9", "z", 1, -1},  // unsigned: after ASCII; signed: before
        {"ABC", "abc", -1, 0},    {"Zeta", "alpha", -1, 1}, {"", "a", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const MvString a(c.a);
        EXPECT_EQ(a.Compare(c.b), c.compare);
        EXPECT_EQ(a.Compare(MvString(c.b)), c.compare);
        EXPECT_EQ(a < MvString(c.b), c.compare < 0);
        const int noCase = a.CompareNoCase(c.b);
        EXPECT_EQ((noCase > 0) - (noCase < 0), c.noCaseSign);
        EXPECT_EQ(CompareNoCase(c.a, c.b), noCase);
    }
    // Both sides are lowered before the subtraction, so "a" against "B" gives 97 - 98 = -1.
    EXPECT_EQ(MvString("a").CompareNoCase("B"), 'a' - 'b');
    EXPECT_MV_ERROR(MvString("a").Compare(static_cast<const char*>(nullptr)), MvErr::ArgErr);
    EXPECT_MV_ERROR(MvString("a").CompareNoCase(static_cast<const char*>(nullptr)), MvErr::ArgErr);
    EXPECT_TRUE("abc" == MvString("abc"));
    EXPECT_TRUE("abd" != MvString("abc"));
}

TEST(MvString, AssignSetLengthAndBuffer)
{
    MvString s("0123456789");
    const char* before = s.c_str();
    s.Assign("abc", 3);
    EXPECT_EQ(s.c_str(), before);  // unshared and big enough: reused
    EXPECT_EQ(s, "abc");

    MvString copy(s);
    // The buffer is shared with copy now, so the same kind of Assign that reused it above must
    // leave it alone.
    s.Assign("xyz", 3);
    EXPECT_EQ(copy, "abc");
    EXPECT_EQ(s, "xyz");

    // The length is stored, not searched for: it reads 40 although the first zero byte stands at
    // index 3. The 37 added bytes must be zero.
    s.SetLength(40);
    EXPECT_EQ(s.GetLength(), 40);
    EXPECT_GE(s.GetCapacity(), 41);
    for (int i = 3; i < 40; ++i)
        EXPECT_EQ(s.c_str()[i], 0) << i;
    s.SetLength(2);
    EXPECT_EQ(s, "xy");
    EXPECT_MV_ERROR(s.SetLength(-1), MvErr::ArgErr);

    int length = -1;
    // GetBuffer hands out a writable pointer and the length as it is before the write. After the
    // strcpy the length has to be counted anew, 6 instead of 2.
    char* buffer = s.GetBuffer(&length);
    EXPECT_EQ(length, 2);
    std::strcpy(buffer, "longer");
    EXPECT_EQ(s.GetLength(), 6);
    MvString none;
    EXPECT_EQ(none.GetBuffer(), nullptr);
    // MakeUnique gives even a string without buffer one of its own.
    none.MakeUnique();
    EXPECT_GE(none.GetCapacity(), 1);
}

TEST(MvString, NewStorageIsZeroed)
{
    // A pool that keeps blocks even in sanitizer builds, so the reused block is what is read.
    MvMemoryCache<char>::Instance().SetSlotCount(0);
    MvMemoryCache<char>::Instance().SetSlotCount(MvMemoryCacheBase::kDefaultSlots);
    {
        // The 30 characters and the terminator take 31 bytes. The reserve of 28 below needs 29, so
        // the block full of 'q' can serve it and any byte left uncleared would show.
        MvString dirty(std::string(30, 'q').c_str());
    }  // its block goes back to the pool
    MvString s = MvString::WithReserve(28);
    // The pool is put back before the loop because a failing ASSERT leaves the test at once. The
    // loop stops before the last byte, as operator[] does.
    ResetPools();
    const char* bytes = s.GetBuffer();
    for (int i = 0; i + 1 < s.GetCapacity(); ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

TEST(MvString, FormatIsNotCutAndUsesTheCLocale)
{
    // The 10000 characters and two brackets make 10002, so a formatter with a fixed buffer that
    // cuts long output would fail here.
    const std::string big(10000, 'w');
    const MvString s = MvString::Format("<%s>", big.c_str());
    EXPECT_EQ(s.GetLength(), 10002);
    EXPECT_EQ(MvString::Format("%d-%s", 7, "x"), "7-x");
    EXPECT_EQ(MvString::Format("%s", ""), "");

    // Even while a locale with a decimal comma is set, the output must use a point. Without such a
    // locale installed the check passes but proves little, hence the log line.
    const MvCommaLocale locale;
    EXPECT_EQ(MvString::Format("%.2f", 1.5), "1.50");
    if (!locale.Active())
        GTEST_LOG_(INFO) << "no comma-decimal locale installed";
}

TEST(MvString, CopiesReleaseSafelyOnSeveralThreads)
{
    const MvString source("a text shared by many threads at once");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&source] {
            for (int i = 0; i < 20000; ++i) {
                MvString copy(source);
                // Copies 0, 7, 14 and so on are written to, which mixes splitting a buffer with
                // plain sharing and releasing across the threads.
                if (i % 7 == 0)
                    copy += 'x';
                ASSERT_EQ(std::strncmp(copy.c_str(), "a text", 6), 0);
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(source, "a text shared by many threads at once");
    // An unshared source after the joins shows that each copy gave its reference back; a lost
    // update of the count would leave it too high or free the text early.
    EXPECT_FALSE(source.IsShared());
}

// A length left uncounted by GetBuffer is read, never stored, by the const accessors:
// under ThreadSanitizer a write from GetLength shows up as a race between the readers.
TEST(MvString, ConstReadsAfterGetBufferWriteNothing)
{
    MvString text("0123456789");
    char* buffer = text.GetBuffer();
    buffer[4] = 0;  // the text is now "0123"
    // The const reference selects the const accessors, and the copy made in the loop must also
    // count the length for itself without storing it in the source.
    const MvString& shared = text;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&shared] {
            for (int i = 0; i < 2000; ++i) {
                ASSERT_EQ(shared.GetLength(), 4);
                ASSERT_FALSE(shared.IsEmpty());
                ASSERT_EQ(shared.Find('3'), 3);
                ASSERT_TRUE(shared == "0123");
                ASSERT_EQ(MvString(shared).GetLength(), 4);
            }
        });
    for (std::thread& t : threads)
        t.join();
    text += '4';  // a writer counts the length and appends after it
    EXPECT_EQ(text, "01234");
    EXPECT_EQ(text.GetLength(), 5);
}
