/*
 * Checks the reading of bit fields from a stream, most significant bit first, across byte ends and
 * past the end of the source. Successive reads go on where the last one stopped, so their order
 * matters.
 */
#include "MvTools/MvBitStream.h"

#include <gtest/gtest.h>

#include "MvTestSupport.h"
#include "Mvio/MvBuffer.h"

namespace {

MvBuffer* Bytes(std::initializer_list<uint8_t> bytes)
{
    std::string s;
    for (uint8_t b : bytes)
        s += char(b);
    return new MvBuffer(s.data(), s.size());
}

}  // namespace

TEST(MvBitStream, FieldsAcrossBytesMostSignificantFirst)
{
    MvBitStream bits;
    bits.SetStream(Bytes({0xAB, 0xCD}), true);
    bool complete = false;
    EXPECT_EQ(bits.ReadBits(12, &complete), 0xABCu);
    EXPECT_TRUE(complete);
    EXPECT_EQ(bits.ReadBits(4, &complete), 0xDu);
    // Zero bits ask for nothing, so the read is complete even with the source used up.
    EXPECT_EQ(bits.ReadBits(0, &complete), 0u);
    EXPECT_TRUE(complete);
    // The source ends: what was read comes back, flagged incomplete.
    EXPECT_EQ(bits.ReadBits(1, &complete), 0u);
    EXPECT_FALSE(complete);

    bits.SetStream(Bytes({0x12, 0x34, 0x56, 0x78, 0x9A}), true);
    EXPECT_EQ(bits.ReadBits(4), 0x1u);
    // Starting in mid-byte, the field spans five bytes: the low half of 0x12 up to the high half
    // of 0x9A.
    EXPECT_EQ(bits.ReadBits(32, &complete), 0x23456789u);
    EXPECT_TRUE(complete);
    EXPECT_EQ(bits.ReadBits(8, &complete), 0xAu);  // four bits were left
    EXPECT_FALSE(complete);

    bits.SetStream(Bytes({0b10110010}), true);
    const uint32_t expected[] = {1, 0, 1, 1, 0, 0, 1, 0};
    for (uint32_t e : expected)
        EXPECT_EQ(bits.ReadBits(1), e);
}

TEST(MvBitStream, Misuse)
{
    MvBitStream bits;
    EXPECT_MV_ERROR(bits.ReadBits(8), MvErr::ArgErr);
    bits.SetStream(Bytes({1, 2, 3, 4, 5}), true);
    // 32 bits is the widest field; 33 is refused although 40 are there.
    EXPECT_MV_ERROR(bits.ReadBits(33), MvErr::ArgErr);
    bits.Release();
    EXPECT_MV_ERROR(bits.ReadBits(1), MvErr::ArgErr);
}
