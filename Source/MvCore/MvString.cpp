/*
 * Implements a copy-on-write string: copies share one text block and one atomic counter, and a
 * writer first gets a block of its own through MakeUnique. Text blocks and counters come from the
 * process-wide pools and go back there when the last share ends. After a caller was given direct
 * write access mLength is -1, and the length is counted from the text when needed. mCapacity
 * includes the terminator, so a text has at most mCapacity - 1 characters.
 */
#include "MvCore/MvString.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "MvCore/MvError.h"
#include "MvCore/MvMemoryCache.h"
#include "MvCore/MvObject.h"
#include "MvSystem/MvLocale.h"

namespace {

// A text block whose size lies in [wanted, upper], from the pool or new. The caller
// writes the first keep bytes; the rest is zeroed, so no stale heap contents become
// reachable through the bytes beyond the text.
char* AcquireText(int64_t wanted, int64_t upper, int64_t keep, int32_t* capacity)
{
    // Capacities are stored as int32_t, so a larger request is refused and the upper bound is cut
    // to INT32_MAX.
    if (wanted > INT32_MAX)
        MV_RAISE(OutOfRange, "string capacity");
    upper = std::min<int64_t>(std::max(upper, wanted), INT32_MAX);
    uint64_t size = 0;
    auto* block = static_cast<char*>(MvMemoryCache<char>::Instance().Take(uint64_t(wanted), uint64_t(upper), &size));
    if (!block) {
        block = static_cast<char*>(MvBlockStash::AllocateHere(size_t(wanted)));
        if (!block)
            throw std::bad_alloc();
        size = uint64_t(wanted);
    }
    // A pooled block may be larger than wanted, so the clearing runs to its recorded size.
    if (uint64_t(keep) < size)
        std::memset(block + keep, 0, size_t(size - uint64_t(keep)));
    *capacity = int32_t(size);
    return block;
}

int32_t* AcquireCounter()
{
    // Counters are recorded with size 1 whatever their real width, so the range 1 to 1 matches any
    // kept one.
    auto* counter = static_cast<int32_t*>(MvMemoryCache<long>::Instance().Take(1, 1, nullptr));
    if (!counter) {
        counter = static_cast<int32_t*>(MvBlockStash::AllocateHere(sizeof(long)));
        if (!counter)
            throw std::bad_alloc();
    }
    *counter = 1;
    return counter;
}

void ReturnBlocks(char* data, int32_t* share, int32_t capacity)
{
    MvMemoryCache<long>::Instance().Put(share, 1);
    MvMemoryCache<char>::Instance().Put(data, uint64_t(capacity));
}

// Only A to Z are folded. Bytes from 0x80 up count as negative and sort before ASCII here, whereas
// strcmp in Compare sorts them after it.
int FoldedSigned(char c)
{
    const int v = static_cast<signed char>(c);
    return (v >= 'A' && v <= 'Z') ? v + ('a' - 'A') : v;
}

// Returns the difference of the first unequal folded characters, not just a sign: "Abc" against
// "abx" gives 99 - 120 = -21.
int CompareNoCaseText(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const int x = FoldedSigned(*a);
        const int y = FoldedSigned(*b);
        if (x != y || x == 0)
            return x - y;
    }
}

}  // namespace

MvString::MvString(const char* text)
{
    // The limit leaves one byte for the terminator within an int32_t capacity.
    if (text)
        Allocate(text, int(std::min<size_t>(std::strlen(text), INT32_MAX - 1)));
}

MvString::MvString(const char* bytes, int count)
{
    if (count > 0)
        Allocate(bytes, count);
}

MvString::MvString(const MvString& other)
    : mData(other.mData), mShare(other.mShare), mLength(other.mLength), mCapacity(other.mCapacity)
{
    if (mShare)
        AtomicIncrement(mShare);
}

MvString MvString::WithReserve(int reserve)
{
    MvString s;
    if (reserve > 0)
        s.Allocate(nullptr, reserve);
    return s;
}

// The fields still point at the old blocks afterwards, so a caller that goes on using the string
// must replace them.
void MvString::ReleaseBlocks()
{
    if (!mShare)
        return;
    // The last holder frees without the atomic update: no other thread can hold a copy
    // to share from, and the acquire load orders the other holders' releases before it.
    if (std::atomic_ref<int32_t>(*mShare).load(std::memory_order_acquire) == 1 || AtomicDecrement(mShare) == 0)
        ReturnBlocks(mData, mShare, mCapacity);
}

void MvString::Release()
{
    ReleaseBlocks();
    mData = nullptr;
    mShare = nullptr;
    mLength = 0;
    mCapacity = 0;
}

MvString& MvString::operator=(const MvString& other)
{
    if (this == &other || mData == other.mData)
        return *this;
    if (other.mShare)
        AtomicIncrement(other.mShare);
    ReleaseBlocks();
    mData = other.mData;
    mShare = other.mShare;
    mLength = other.mLength;
    mCapacity = other.mCapacity;
    return *this;
}

MvString& MvString::operator=(const char* text)
{
    // The copy is complete before the old block is let go, so text may point into this string's
    // own buffer.
    MvString copy(text);
    return *this = static_cast<MvString&&>(copy);
}

void MvString::Allocate(const char* bytes, int count)
{
    if (count < 0) {
        Release();
        return;
    }
    // For "hello" wanted is 6 and the upper limit 6 * 3 / 2 + 10 = 19, so a pooled block of 6 to
    // 19 bytes will do. The 64-bit sum cannot overflow.
    const int64_t wanted = int64_t(count) + 1;
    int32_t capacity = 0;
    // With bytes every byte up to the terminator is written.
    char* data = AcquireText(wanted, wanted * 3 / 2 + 10, bytes ? wanted : 0, &capacity);
    int32_t* share;
    try {
        share = AcquireCounter();
    } catch (...) {
        MvMemoryCache<char>::Instance().Put(data, uint64_t(capacity));
        throw;
    }
    if (bytes)
        std::memcpy(data, bytes, size_t(count));
    data[count] = 0;
    // The old blocks go only now, when nothing can fail any more: a throw above leaves the string
    // unchanged, and bytes may point into the old text.
    ReleaseBlocks();
    mData = data;
    mShare = share;
    mCapacity = capacity;
    // Null bytes means reserving only: the buffer has room for count characters but the text is
    // empty.
    mLength = bytes ? count : 0;
}

void MvString::Assign(const char* bytes, int count)
{
    if (count < 0)
        count = 0;
    // An unshared block with enough room is reused; with capacity 6 it takes up to 5 characters.
    if (mShare && *mShare == 1 && count < mCapacity) {
        // bytes may be a part of this very text, so the ranges can overlap.
        if (bytes)
            std::memmove(mData, bytes, size_t(count));
        mData[count] = 0;
        mLength = count;
        return;
    }
    MvString fresh;
    fresh.Allocate(bytes, count);
    // Allocate sets length 0 for null bytes, while Assign sets count in either case.
    fresh.mLength = count;
    *this = static_cast<MvString&&>(fresh);
}

void MvString::SetLength(int n)
{
    if (n < 0)
        MV_RAISE(ArgErr, "negative string length");
    MakeUnique(false);
    // With capacity 6, n = 6 leaves no place for the terminator, so a block of at least 8 bytes
    // replaces the old one.
    if (n >= mCapacity) {
        const int length = CountLength();
        MvString grown;
        grown.Allocate(nullptr, n + 1);
        std::memcpy(grown.mData, mData, size_t(length));
        *this = static_cast<MvString&&>(grown);
    }
    mData[n] = 0;
    mLength = n;
}

char* MvString::GetBuffer(int* length)
{
    if (!mData)
        return nullptr;
    MakeUnique(false);
    if (length)
        *length = CountLength();
    // The caller may move the terminator through the pointer, so the length counts as unknown from
    // here on.
    mLength = -1;
    return mData;
}

bool MvString::IsShared() const { return mShare && *mShare > 1; }

// The increment takes a temporary share that keeps the block alive during the copy. With two
// holders the count goes from 2 to 3, then back to 2 and 1, and the other holder keeps the old
// block. If that holder let go just before the increment, the result is 2: the block is ours alone
// and the increment is simply undone.
void MvString::MakeUnique(bool resetLength)
{
    if (!mData) {
        Allocate(nullptr, 0);
    } else if (std::atomic_ref<int32_t>(*mShare).load(std::memory_order_acquire) == 1) {
        // The only share is ours: no other string can start sharing it meanwhile.
    } else if (AtomicIncrement(mShare) > 2) {
        // Another string shares the buffer: copy it, then give back the temporary
        // share and our own.
        char* oldData = mData;
        int32_t* oldShare = mShare;
        const int32_t oldCapacity = mCapacity;
        const int length = CountLength();
        // With mShare null, the ReleaseBlocks call inside Allocate leaves the old blocks to the
        // code below.
        mData = nullptr;
        mShare = nullptr;
        try {
            Allocate(oldData, length);
        } catch (...) {
            mData = oldData;
            mShare = oldShare;
            // Our own share was not given up yet, so only the temporary one is dropped.
            AtomicDecrement(oldShare);
            throw;
        }
        AtomicDecrement(oldShare);
        // Zero means that the other holders let go during the copy, which leaves the old blocks to
        // us.
        if (AtomicDecrement(oldShare) == 0)
            ReturnBlocks(oldData, oldShare, oldCapacity);
    } else {
        AtomicDecrement(mShare);
    }
    if (resetLength)
        mLength = -1;
    if (!mData)
        MV_RAISE(GeneralErr, "string without buffer");
}

// The buffer must be unshared, so the operators call MakeUnique first. Null bytes only makes room:
// text and length stay as they are.
void MvString::Append(const char* bytes, int count)
{
    if (count < 0)
        MV_RAISE(ArgErr, "negative append count");
    if (!mData) {
        Allocate(bytes, count);
        return;
    }
    if (*mShare != 1)
        MV_RAISE(UnexpectedErr, "append to a shared string");
    const int64_t length = CountLength();
    const int64_t needed = length + count;
    if (needed >= mCapacity) {
        const int64_t capacity = mCapacity;
        // Grows by half if that is enough, otherwise to the exact need. With capacity 100, needed
        // = 110 gives 150 (222 < 300), while needed = 290 gives 291.
        int64_t grown = (2 * needed + 2 < 3 * capacity) ? 3 * capacity / 2 : needed + 1;
        grown = std::max<int64_t>(grown, 10);
        const int64_t upper = std::max(2 * needed + 2, grown + 10);
        int32_t newCapacity = 0;
        char* data = AcquireText(grown, upper, length + 1, &newCapacity);
        std::memcpy(data, mData, size_t(length) + 1);
        if (bytes >= mData && bytes < mData + mCapacity)
            bytes = data + (bytes - mData);  // appending a part of the own text
        // The pool may free the old block at once, so this has to follow the copy and the
        // redirection of bytes.
        MvMemoryCache<char>::Instance().Put(mData, uint64_t(mCapacity));
        mData = data;
        mCapacity = newCapacity;
    }
    if (!bytes)
        return;
    if (needed >= mCapacity)
        MV_RAISE(BufferTooSmall, "string append");
    std::memmove(mData + length, bytes, size_t(count));
    mLength = int32_t(needed);
    mData[needed] = 0;
}

MvString& MvString::operator+=(const MvString& other)
{
    if (&other == this || (mData && other.mData == mData)) {
        // Append refuses a shared buffer and MakeUnique may replace it, so the text to add is
        // copied out first.
        const MvString copy(other.c_str(), other.GetLength());
        MakeUnique(false);
        Append(copy.mData, copy.GetLength());
        return *this;
    }
    MakeUnique(false);
    Append(other.mData, other.GetLength());
    return *this;
}

MvString& MvString::operator+=(char c)
{
    if (c == 0)
        return *this;
    // An uncounted length (-1) takes the slow path. At length 4 the capacity must be at least 6,
    // for the new character and the terminator.
    if (mData && mLength >= 0 && mLength + 1 < mCapacity &&
        std::atomic_ref<int32_t>(*mShare).load(std::memory_order_acquire) == 1) {
        mData[mLength++] = c;  // room left in an unshared buffer
        mData[mLength] = 0;
        return *this;
    }
    MakeUnique(false);
    Append(&c, 1);
    return *this;
}

MvString& MvString::operator+=(const char* text)
{
    if (!text)
        MV_RAISE(ArgErr, "null text");
    MakeUnique(false);
    Append(text, int(std::strlen(text)));
    return *this;
}

int MvString::GetLength() const
{
    if (!mData)
        return 0;
    // A length left uncounted by GetBuffer is counted here on each call but stored only
    // by the writing operations (CountLength): a const read never writes, so threads may
    // read one string at once.
    return mLength >= 0 ? mLength : int(strnlen(mData, size_t(mCapacity)));
}

int MvString::CountLength()
{
    // The capacity bounds the search in case the buffer's user left no terminator.
    if (mData && mLength < 0)
        mLength = int32_t(strnlen(mData, size_t(mCapacity)));
    return mData ? mLength : 0;
}

char& MvString::operator[](int i)
{
    if (!mData || i < 0 || int64_t(i) + 1 >= mCapacity)
        MV_RAISE(IndexError, "string index");
    // The caller may write a zero through the reference, so the length is marked as uncounted.
    MakeUnique(true);
    return mData[i];
}

char MvString::operator[](int i) const
{
    // The highest index allowed is mCapacity - 2; the block's last byte stays reserved for the
    // terminator.
    if (!mData || i < 0 || int64_t(i) + 1 >= mCapacity)
        MV_RAISE(IndexError, "string index");
    return mData[i];
}

bool MvString::operator==(const MvString& other) const
{
    // Strings sharing a block, or both without one, are equal without a look at the text.
    // Otherwise the comparison ends at the first zero byte, whatever the stored lengths.
    if (mData == other.mData)
        return true;
    return std::strcmp(c_str(), other.c_str()) == 0;
}

bool MvString::operator==(const char* text) const
{
    return std::strcmp(c_str(), text ? text : "") == 0;
}

bool MvString::operator<(const MvString& other) const { return std::strcmp(c_str(), other.c_str()) < 0; }

int MvString::Compare(const MvString& other) const { return Compare(other.c_str()); }

int MvString::Compare(const char* text) const
{
    if (!text)
        MV_RAISE(ArgErr, "null text");
    const int r = std::strcmp(c_str(), text);
    // Reduces strcmp's result to -1, 0 or 1.
    return (r > 0) - (r < 0);
}

int MvString::CompareNoCase(const MvString& other) const { return CompareNoCaseText(c_str(), other.c_str()); }

int MvString::CompareNoCase(const char* text) const
{
    if (!text)
        MV_RAISE(ArgErr, "null text");
    return CompareNoCaseText(c_str(), text);
}

int CompareNoCase(const char* a, const char* b)
{
    if (!a || !b)
        MV_RAISE(ArgErr, "null text");
    return CompareNoCaseText(a, b);
}

MvString operator+(const MvString& a, const MvString& b)
{
    const int la = a.GetLength();
    const int lb = b.GetLength();
    // One block serves both appends: lengths 3 and 4 reserve at least 8 bytes, so the second
    // append needs 7 < 8 and does not grow.
    MvString s = MvString::WithReserve(la + lb);
    s.Append(a.c_str(), la);
    s.Append(b.c_str(), lb);
    return s;
}

MvString MvString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    MvString s = FormatV(format, args);
    va_end(args);
    return s;
}

MvString MvString::FormatV(const char* format, va_list args)
{
    if (!format)
        return MvString();
    // Size first, then format: long results are never cut. Short results need one
    // pass only, through a buffer on the stack.
    char small[256];
    va_list copy;
    // The first pass uses up its argument list, and a long result needs args again for the second.
    va_copy(copy, args);
    const int needed = MvFormatC(small, sizeof small, format, copy);
    va_end(copy);
    if (needed <= 0)
        return MvString();
    // 255 characters and the terminator just fill the stack buffer; from 256 on the text is
    // formatted again into a block of its own.
    if (needed < int(sizeof small))
        return MvString(small, needed);
    MvString s = WithReserve(needed);
    MvFormatC(s.mData, size_t(needed) + 1, format, args);
    // The text was written past Append, and WithReserve left the length at 0.
    s.mLength = needed;
    return s;
}
