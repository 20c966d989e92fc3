#pragma once

#include <cstdint>

#include "MvCore/MvObject.h"
#include "Mvio/MvStream.h"

// Reads unsigned numbers of 1 to 32 bits from a byte stream, most significant bit first,
// across byte boundaries (the sample tables of PDF functions).
class MV_EXPORT MvBitStream {
public:
    MvBitStream() = default;
    MvBitStream(const MvBitStream&) = delete;
    MvBitStream& operator=(const MvBitStream&) = delete;
    ~MvBitStream() { Release(); }

    // Releases the old source and keeps stream (a new reference unless adopt hands over
    // the caller's); the bits of a byte begun are dropped.
    void SetStream(MvStream* stream, bool adopt);
    // The next count bits; complete false when the source ended first (the bits read so
    // far are the result). MvErr::ArgErr without source or for more than 32 bits.
    uint32_t ReadBits(int count, bool* complete = nullptr)
    {
        if (count <= mBitsLeft && count > 0 && count <= 24 && mSource) {
            mBitsLeft -= count;
            const uint32_t value = (mCurrent >> mBitsLeft) & ((1u << count) - 1);
            mCurrent &= (1u << mBitsLeft) - 1;
            if (complete)
                *complete = true;
            return value;
        }
        return ReadBitsSlow(count, complete);
    }
    void Release();

private:
    uint32_t ReadBitsSlow(int count, bool* complete);

    MvStream* mSource = nullptr;  // one counted reference
    uint32_t mCurrent = 0;        // the unread low bits of the byte being consumed
    int mBitsLeft = 0;            // 0..8
};
