/*
 * Refills the bit buffer one byte at a time for reads that the inline ReadBits cannot serve from
 * the byte begun.
 */
#include "MvTools/MvBitStream.h"

#include "MvCore/MvError.h"

void MvBitStream::SetStream(MvStream* stream, bool adopt)
{
    // Taken before the old reference is dropped, so setting the same stream again cannot destroy
    // it.
    if (stream && !adopt)
        stream->AddRef();
    Release();
    mSource = stream;
}

void MvBitStream::Release()
{
    if (mSource)
        mSource->Release();
    mSource = nullptr;
    mCurrent = 0;
    mBitsLeft = 0;
}

uint32_t MvBitStream::ReadBitsSlow(int count, bool* complete)
{
    if (!mSource || count > 32 || count < 0)
        MV_RAISE(ArgErr, mSource ? "ReadBits: more than 32 bits" : "ReadBits without source");
    uint64_t result = 0;
    while (count > 0) {
        if (mBitsLeft == 0) {
            uint8_t byte = 0;
            int64_t got = 0;
            mSource->Read(&byte, 1, &got);
            if (got != 1)
                break;
            mCurrent = byte;
            mBitsLeft = 8;
        }
        const int take = count < mBitsLeft ? count : mBitsLeft;
        mBitsLeft -= take;
        // With 3 bits left (101) and count 5, the first round gives 101 and the next appends the
        // top 2 bits of a new byte.
        result = (result << take) | (mCurrent >> mBitsLeft);
        mCurrent &= (1u << mBitsLeft) - 1;
        count -= take;
    }
    if (complete)
        *complete = count == 0;
    return uint32_t(result);
}
