/*
 * Keeps a stream's content in one heap block, with a size, a capacity and a position that reads,
 * writes and seeks move. Reallocate changes only the block; its callers update size and capacity
 * afterwards, so a failed allocation leaves the fields matching the old block. Free keeps the
 * capacity, and a null block with a nonzero capacity is how Write tells a released buffer from a
 * fresh one, which it may still allocate.
 */
#include "Mvio/MvBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "MvCore/MvError.h"

namespace {

constexpr uint64_t kMaxPosition = uint64_t(INT64_MAX);
constexpr uint64_t kDefaultCapacity = 256;

}  // namespace

MV_IMPLEMENT_CLASS(MvBuffer, MvStream)

MvBuffer::MvBuffer(const char* bytes, size_t size) : mMode(kFixed)
{
    if (size > 0) {
        Reallocate(size);
        if (bytes)
            std::memcpy(mData, bytes, size);
        else
            std::memset(mData, 0, size);
    }
    mSize = size;
    mCapacity = size;
}

MvBuffer::MvBuffer() = default;

MvBuffer::~MvBuffer() { std::free(mData); }

// Resizes the block to n bytes (none for 0), keeping min(n, size) bytes of content.
void MvBuffer::Reallocate(uint64_t n)
{
    // Zero is handled apart because the result of realloc with size 0 depends on the platform.
    if (n == 0) {
        std::free(mData);
        mData = nullptr;
        return;
    }
    if (n > SIZE_MAX)
        MV_RAISE(MemFullErr, "buffer too large");
    // On failure realloc leaves the old block alive, so mData is replaced only after the check.
    char* data = static_cast<char*>(std::realloc(mData, size_t(n)));
    if (!data)
        MV_RAISE(MemFullErr, "buffer allocation failed");
    mData = data;
}

void MvBuffer::Read(void* dest, int64_t count, int64_t* got)
{
    if (count < 0)
        MV_RAISE(ArgErr, "negative count");
    int64_t n = 0;
    if (mPosition < mSize && count > 0) {
        if (!mData)
            MV_RAISE(FileNotOpen, "buffer without storage");
        n = int64_t(std::min(uint64_t(count), mSize - mPosition));
        // A null destination skips the bytes: the position still advances and the count is still
        // reported.
        if (dest)
            std::memcpy(dest, mData + mPosition, size_t(n));
        mPosition += uint64_t(n);
    }
    if (got)
        *got = n;
}

const uint8_t* MvBuffer::ReadView(int64_t count, int64_t* got)
{
    *got = 0;
    if (count < 0)
        MV_RAISE(ArgErr, "negative count");
    // Even an empty view gets a non-null pointer.
    if (mPosition >= mSize || count == 0)
        return reinterpret_cast<const uint8_t*>(mData ? mData : "");
    if (!mData)
        MV_RAISE(FileNotOpen, "buffer without storage");
    // The view points into the block itself, without a copy, so reallocating or freeing the buffer
    // invalidates it.
    const char* at = mData + mPosition;
    *got = int64_t(std::min<uint64_t>(uint64_t(count), mSize - mPosition));
    mPosition += uint64_t(*got);
    return reinterpret_cast<const uint8_t*>(at);
}

int MvBuffer::ReadByteSlow()
{
    unsigned char b = 0;
    int64_t got = 0;
    Read(&b, 1, &got);
    return got == 1 ? b : -1;
}

void MvBuffer::Write(const void* src, int64_t count, int64_t* written)
{
    if (count < 0)
        MV_RAISE(ArgErr, "negative count");
    if (IsFreed())
        MV_RAISE(FileNotOpen, "buffer without storage");
    // Both terms are at most 2^63 - 1: the sum cannot wrap.
    const uint64_t end = mPosition + uint64_t(count);
    if (end > mSize) {
        if (mMode == kFixed)
            MV_RAISE(BufferTooSmall, "write beyond a fixed buffer");
        if (end > kMaxPosition)
            MV_RAISE(BufferTooSmall, "write beyond the largest position");
        if (end > mCapacity) {
            // Headroom makes repeated small writes reallocate less often: with the default step,
            // an end of 300 gives 300 + 150 = 450 bytes, while an end of 10000000 gives 11000000.
            const uint64_t capacity = end + std::min(mGrowStep, end / 2);
            Reallocate(capacity);
            mCapacity = capacity;
        }
        // Bytes between the old end and the write, and those a null source only
        // reserves, read as zero rather than as old heap contents.
        const uint64_t zeroEnd = src ? mPosition : end;
        // With size 10, position 15 and a real source, bytes 10..14 are cleared here and the copy
        // below fills the rest.
        if (zeroEnd > mSize)
            std::memset(mData + mSize, 0, size_t(zeroEnd - mSize));
        mSize = end;
    }
    if (src && count > 0)
        std::memcpy(mData + mPosition, src, size_t(count));
    mPosition = end;
    if (written)
        *written = count;
}

void MvBuffer::Seek(int64_t offset, int origin)
{
    switch (origin) {
    case kFromStart:
        if (offset >= 0) {
            mPosition = uint64_t(offset);
            return;
        }
        break;
    case kFromEnd:
        // An offset from the end counts backwards: 10 in a buffer of 100 bytes leads to position
        // 90. Negative offsets are refused, so this origin cannot go past the end.
        if (offset >= 0 && uint64_t(offset) <= mSize) {
            mPosition = mSize - uint64_t(offset);
            return;
        }
        break;
    case kFromCurrent:
        if (offset >= 0) {
            // Comparing with the room left avoids an addition that could exceed the largest
            // position.
            if (uint64_t(offset) <= kMaxPosition - mPosition) {
                mPosition += uint64_t(offset);
                return;
            }
        } else {
            // Negating the smallest int64_t directly would overflow; adding 1 before the negation
            // and 1 after it gives 2^63 correctly.
            const uint64_t back = uint64_t(-(offset + 1)) + 1;
            if (back <= mPosition) {
                mPosition -= back;
                return;
            }
        }
        break;
    default:
        break;
    }
    MV_RAISE(ArgErr, "bad seek");
}

int64_t MvBuffer::Tell() { return int64_t(mPosition); }

bool MvBuffer::IsSeekable() { return true; }

void MvBuffer::SetMode(int mode)
{
    mMode = mode;
    if (!mData)
        SetCapacity(kDefaultCapacity);
}

void MvBuffer::Free()
{
    std::free(mData);
    mData = nullptr;
}

void MvBuffer::Clear()
{
    // Size is zeroed before SetCapacity, which would otherwise keep up to 256 bytes of the old
    // content.
    mPosition = 0;
    mSize = 0;
    SetCapacity(kDefaultCapacity);
}

char* MvBuffer::GetData(uint64_t* size)
{
    if (size)
        *size = mSize;
    return mData;
}

int64_t MvBuffer::GetRemaining() { return int64_t(mSize) - int64_t(mPosition); }

MvArray<uint8_t> MvBuffer::GetBytes()
{
    // The clamp keeps the cast from turning a huge size negative, so NarrowToInt sees a value that
    // is too large.
    const int n = NarrowToInt(int64_t(std::min(mSize, kMaxPosition)));
    if (n > 0 && !mData)
        MV_RAISE(FileNotOpen, "buffer without storage");
    MvArray<uint8_t> bytes(n);
    if (n > 0)
        std::memcpy(bytes.GetData(), mData, size_t(n));
    return bytes;
}

MvString MvBuffer::GetString()
{
    const int n = NarrowToInt(int64_t(std::min(mSize, kMaxPosition)));
    if (n > 0 && !mData)
        MV_RAISE(FileNotOpen, "buffer without storage");
    return MvString(mData, n);
}

void MvBuffer::SetCapacity(uint64_t n)
{
    // After Free the capacity is unchanged but the block is gone, so equal capacities alone are
    // not enough to return early.
    if (n == mCapacity && (mData || n == 0))
        return;
    const uint64_t keep = std::min(n, mSize);
    if (mData) {
        Reallocate(n);
    } else if (n > 0) {
        // No storage (fresh, or freed): nothing to keep, the content reads as zero.
        Reallocate(n);
        std::memset(mData, 0, size_t(keep));
    }
    mSize = keep;
    mPosition = std::min(mPosition, mSize);
    mCapacity = n;
}

uint64_t MvBuffer::GetCapacity() { return mCapacity; }

void MvBuffer::SetSize(uint64_t n)
{
    // This never allocates: with capacity 256, a request for 1000 gives a size of 256.
    const uint64_t size = std::min(n, mCapacity);
    if (size > mSize && mData)
        std::memset(mData + mSize, 0, size_t(size - mSize));
    mSize = size;
    mPosition = std::min(mPosition, mSize);
}

uint64_t MvBuffer::GetSize() { return mSize; }

void MvBuffer::SetGrowStep(uint64_t n) { mGrowStep = n; }

uint64_t MvBuffer::GetGrowStep() { return mGrowStep; }

char* MvBuffer::GetBytePtr(int i)
{
    // The sign is tested first, since a negative index converted to unsigned would become a huge
    // number.
    if (!mData || i < 0 || uint64_t(i) >= mSize)
        MV_RAISE(IndexError, "byte index outside the buffer");
    return mData + i;
}
