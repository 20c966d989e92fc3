/*
 * Exercises a memory stream through its reads, writes, seeks and storage changes. Three values are
 * tracked apart from one another: the content size, the capacity of the block and the position,
 * which may lie past the end. A write behind the end fills the gap with zeros and enlarges the
 * block if the mode allows it. Free drops the block but keeps size and position, so later accesses
 * to the content have to fail until storage is allocated again.
 */
#include "Mvio/MvBuffer.h"

#include <string>
#include <vector>

#include "MvTestSupport.h"
#include "MvioTestStreams.h"

TEST(MvBuffer, FixedBufferRejectsGrowthUntilMadeGrowable)
{
    MvBuffer buffer("0123456789", 10);
    EXPECT_EQ(buffer.GetSize(), 10u);
    EXPECT_EQ(buffer.GetCapacity(), 10u);
    EXPECT_EQ(buffer.Tell(), 0);
    EXPECT_EQ(buffer.GetGrowStep(), 1000000u);
    // Position 10 is legal, but one more byte needs a size of 11, and the fixed buffer has 10.
    buffer.Seek(10, MvStream::kFromStart);
    EXPECT_MV_ERROR(buffer.Write("x", 1), MvErr::BufferTooSmall);
    EXPECT_EQ(buffer.GetSize(), 10u);
    EXPECT_EQ(buffer.Tell(), 10);

    // Writing inside the fixed content is allowed.
    buffer.Seek(2, MvStream::kFromStart);
    int64_t written = 0;
    buffer.Write("ab", 2, &written);
    EXPECT_EQ(written, 2);
    EXPECT_EQ(ContentOf(&buffer), "01ab456789");

    buffer.SetMode(MvBuffer::kGrowable);
    buffer.Seek(10, MvStream::kFromStart);
    buffer.Write("x", 1);
    EXPECT_EQ(buffer.GetSize(), 11u);
    EXPECT_EQ(ContentOf(&buffer), "01ab456789x");
}

// A growing buffer gets the needed size plus the smaller of half that size and the grow step,
// which leaves room for small writes to follow without a new block.
TEST(MvBuffer, GrowthAddsHalfTheNeedCappedByTheStep)
{
    MvBuffer buffer;
    EXPECT_EQ(buffer.GetCapacity(), 0u);
    EXPECT_EQ(buffer.GetData(), nullptr);
    const std::vector<char> big(1000000, 'b');
    buffer.Write(big.data(), 100);
    EXPECT_EQ(buffer.GetSize(), 100u);
    EXPECT_EQ(buffer.GetCapacity(), 150u);
    buffer.Write(big.data(), 40);  // fits: no growth
    EXPECT_EQ(buffer.GetCapacity(), 150u);
    buffer.Seek(100, MvStream::kFromStart);
    // Starts at 100, over the 40 bytes written before: the need is 1000100 and half of it 500050,
    // still under the step of 1000000.
    buffer.Write(big.data(), 1000000);
    EXPECT_EQ(buffer.GetSize(), 1000100u);
    EXPECT_EQ(buffer.GetCapacity(), 1000100u + 500050u);

    MvBuffer stepped;
    stepped.SetGrowStep(10);
    stepped.Write(big.data(), 100);
    // Half of 100 would be 50, but the step limits the extra room to 10.
    EXPECT_EQ(stepped.GetCapacity(), 110u);
    stepped.Write(big.data(), 3);
    EXPECT_EQ(stepped.GetCapacity(), 110u);
}

TEST(MvBuffer, SeekOrigins)
{
    // From the end, offsets count backwards, so 1 in three bytes means position 2 and a negative
    // offset is refused. From the start or the current position the target may lie past the end,
    // but not below zero or beyond int64_t.
    struct Case {
        int64_t start;
        int64_t offset;
        int origin;
        int64_t expected;  // -1: error 3, position unchanged
    } const cases[] = {
        {1, 0, MvStream::kFromStart, 0},
        {1, 2, MvStream::kFromStart, 2},
        {1, 100, MvStream::kFromStart, 100},
        {1, -1, MvStream::kFromStart, -1},
        {0, 0, MvStream::kFromEnd, 3},
        {0, 1, MvStream::kFromEnd, 2},
        {0, 3, MvStream::kFromEnd, 0},
        {0, 5, MvStream::kFromEnd, -1},
        {0, -1, MvStream::kFromEnd, -1},
        {1, 1, MvStream::kFromCurrent, 2},
        {1, 0, MvStream::kFromCurrent, 1},
        {1, 50, MvStream::kFromCurrent, 51},
        {2, -2, MvStream::kFromCurrent, 0},
        {0, -1, MvStream::kFromCurrent, -1},
        {1, -2, MvStream::kFromCurrent, -1},
        {1, INT64_MIN, MvStream::kFromCurrent, -1},
        {1, INT64_MAX, MvStream::kFromCurrent, -1},
        {1, 0, 3, -1},
        {1, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.offset << " " << c.origin);
        MvBuffer buffer("abc", 3);
        buffer.Seek(c.start, MvStream::kFromStart);
        if (c.expected < 0) {
            EXPECT_MV_ERROR(buffer.Seek(c.offset, c.origin), MvErr::ArgErr);
            EXPECT_EQ(buffer.Tell(), c.start);
        } else {
            buffer.Seek(c.offset, c.origin);
            EXPECT_EQ(buffer.Tell(), c.expected);
        }
    }
    MvBuffer buffer("abc", 3);
    EXPECT_TRUE(buffer.IsSeekable());
}

TEST(MvBuffer, ReadStopsAtTheSizeAndSkipsIntoNull)
{
    MvBuffer buffer("abcdef", 6);
    char out[8] = {};
    int64_t got = -1;
    buffer.Read(out, 4, &got);
    EXPECT_EQ(got, 4);
    EXPECT_EQ(std::string(out, 4), "abcd");
    buffer.Seek(1, MvStream::kFromStart);
    buffer.Read(nullptr, 2, &got);  // skipped
    EXPECT_EQ(got, 2);
    EXPECT_EQ(buffer.Tell(), 3);
    // Asks for 8 with 3 left: a short read is no error, the count tells.
    buffer.Read(out, 8, &got);
    EXPECT_EQ(got, 3);
    EXPECT_EQ(std::string(out, 3), "def");
    buffer.Read(out, 8, &got);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(buffer.GetRemaining(), 0);

    buffer.Seek(10, MvStream::kFromStart);
    buffer.Read(out, 8, &got);
    EXPECT_EQ(got, 0);
    // Size 6 minus position 10.
    EXPECT_EQ(buffer.GetRemaining(), -4);
    EXPECT_EQ(buffer.Tell(), 10);
    EXPECT_MV_ERROR(buffer.Read(out, -1, &got), MvErr::ArgErr);
}

// Bytes the content gains without being written read as zero, never as old heap data.
TEST(MvBuffer, BytesGainedWithoutWritingAreZero)
{
    // A filler that is not zero makes leftover bytes visible.
    const std::string stale(200, '\xAA');
    {
        SCOPED_TRACE("seek past the end, then write");
        MvBuffer buffer;
        buffer.Write(stale.data(), 200);
        buffer.SetSize(10);  // capacity stays 300: old bytes remain in the block
        buffer.Seek(100, MvStream::kFromStart);
        // Bytes 10 to 99 of the block still hold filler, so the write has to zero those 90 bytes
        // as well.
        buffer.Write("x", 1);
        EXPECT_EQ(buffer.GetSize(), 101u);
        EXPECT_EQ(ContentOf(&buffer), stale.substr(0, 10) + std::string(90, '\0') + "x");
    }
    {
        SCOPED_TRACE("seek past the capacity, then write");
        MvBuffer buffer;
        buffer.Write("ab", 2);
        buffer.Seek(5000, MvStream::kFromStart);
        buffer.Write("z", 1);
        EXPECT_EQ(ContentOf(&buffer), std::string("ab") + std::string(4998, '\0') + "z");
    }
    {
        SCOPED_TRACE("a null source reserves zero bytes");
        MvBuffer buffer;
        buffer.Write(stale.data(), 200);
        buffer.SetSize(0);
        // The block still holds 200 filler bytes, yet the reserved 50 must read as zero.
        buffer.Write(nullptr, 50);
        EXPECT_EQ(buffer.Tell(), 50);
        EXPECT_EQ(ContentOf(&buffer), std::string(50, '\0'));
        // Inside the content a null source leaves the bytes as they are.
        buffer.Write("abc", 3);
        buffer.Seek(50, MvStream::kFromStart);
        buffer.Write(nullptr, 2);
        EXPECT_EQ(ContentOf(&buffer).substr(50), "abc");
    }
    {
        SCOPED_TRACE("SetSize grows the content");
        MvBuffer buffer;
        buffer.Write(stale.data(), 200);
        buffer.SetSize(10);
        buffer.SetSize(50);
        EXPECT_EQ(ContentOf(&buffer), stale.substr(0, 10) + std::string(40, '\0'));
        // 200 written bytes gave a capacity of 300, and SetSize does not allocate.
        buffer.SetSize(1000);  // limited by the capacity
        EXPECT_EQ(buffer.GetSize(), 300u);
    }
    {
        SCOPED_TRACE("a buffer made from no bytes");
        MvBuffer buffer(nullptr, 64);
        EXPECT_EQ(buffer.GetSize(), 64u);
        EXPECT_EQ(ContentOf(&buffer), std::string(64, '\0'));
    }
}

TEST(MvBuffer, ClearKeepsNothing)
{
    MvBuffer buffer;
    const std::string text(1000, 'q');
    buffer.Write(text.data(), 1000);
    buffer.Clear();
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(buffer.Tell(), 0);
    // 1000 bytes had raised the capacity to 1500; Clear goes back to a block of 256.
    EXPECT_EQ(buffer.GetCapacity(), 256u);
    buffer.Write("hi", 2);
    EXPECT_EQ(ContentOf(&buffer), "hi");
}

TEST(MvBuffer, SetCapacityCutsSizeAndPosition)
{
    MvBuffer buffer("0123456789", 10);
    buffer.Seek(8, MvStream::kFromStart);
    // Position 8 would lie outside the shorter content, so it moves to the new end.
    buffer.SetCapacity(5);
    EXPECT_EQ(buffer.GetCapacity(), 5u);
    EXPECT_EQ(buffer.GetSize(), 5u);
    EXPECT_EQ(buffer.Tell(), 5);
    EXPECT_EQ(ContentOf(&buffer), "01234");
    // More room does not bring back the bytes cut off.
    buffer.SetCapacity(20);
    EXPECT_EQ(buffer.GetSize(), 5u);
    EXPECT_EQ(ContentOf(&buffer), "01234");
    buffer.SetCapacity(0);
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(buffer.Tell(), 0);

    MvBuffer fresh;
    // A mode change gives a buffer without storage a first block of 256 bytes.
    fresh.SetMode(2);
    EXPECT_EQ(fresh.GetCapacity(), 256u);
    EXPECT_NE(fresh.GetData(), nullptr);
    fresh.SetMode(MvBuffer::kFixed);  // has storage: the capacity stays
    EXPECT_EQ(fresh.GetCapacity(), 256u);
    // One byte would fit the 256, but a fixed buffer limits writes by its size, which is 0.
    EXPECT_MV_ERROR(fresh.Write("x", 1), MvErr::BufferTooSmall);
}

TEST(MvBuffer, FreedBufferNeverTouchesTheReleasedBlock)
{
    MvBuffer buffer;
    buffer.Write("abcdef", 6);
    buffer.Seek(2, MvStream::kFromStart);
    buffer.Free();
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetSize(), 6u);
    EXPECT_EQ(buffer.Tell(), 2);
    char out[4];
    EXPECT_MV_ERROR(buffer.Read(out, 4), MvErr::FileNotOpen);
    EXPECT_MV_ERROR(buffer.Write("x", 1), MvErr::FileNotOpen);
    EXPECT_MV_ERROR(buffer.GetString(), MvErr::FileNotOpen);
    // GetBytePtr reports a missing block as an index error, unlike the calls around it.
    EXPECT_MV_ERROR(buffer.GetBytePtr(0), MvErr::IndexError);
    EXPECT_MV_ERROR(buffer.ReadByte(), MvErr::FileNotOpen);
    // At position 6 of size 6 the read needs no byte, so the missing block does not matter.
    buffer.Seek(0, MvStream::kFromEnd);  // nothing left to read is no error
    int64_t got = -1;
    buffer.Read(out, 4, &got);
    EXPECT_EQ(got, 0);

    buffer.Clear();  // gives it storage again
    buffer.Write("xy", 2);
    EXPECT_EQ(ContentOf(&buffer), "xy");

    MvBuffer reused;
    reused.Write("abc", 3);
    reused.Free();
    // The size of 3 survived Free, so the new block has to be zeroed under it.
    reused.SetMode(MvBuffer::kGrowable);  // new storage; the old content reads as zero
    EXPECT_EQ(reused.GetCapacity(), 256u);
    EXPECT_EQ(ContentOf(&reused), std::string(3, '\0'));
}

TEST(MvBuffer, WholeContentCopies)
{
    // The temporary string is gone after this statement, so the buffer has to hold its own copy.
    // The explicit length carries the zero byte in the middle.
    MvBuffer buffer(std::string("a\0b", 3).data(), 3);
    const MvString text = buffer.GetString();
    EXPECT_EQ(text.GetLength(), 3);
    EXPECT_EQ(std::memcmp(text.c_str(), "a\0b", 3), 0);
    const MvArray<uint8_t> bytes = buffer.GetBytes();
    ASSERT_EQ(bytes.GetSize(), 3);
    EXPECT_EQ(bytes[0], 'a');
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 'b');
    *buffer.GetBytePtr(2) = 'c';
    EXPECT_EQ(ContentOf(&buffer), std::string("a\0c", 3));
    // An index equal to the size is already outside.
    EXPECT_MV_ERROR(buffer.GetBytePtr(3), MvErr::IndexError);
    EXPECT_MV_ERROR(buffer.GetBytePtr(-1), MvErr::IndexError);

    MvBuffer empty;
    EXPECT_TRUE(empty.GetString().IsEmpty());
    EXPECT_EQ(empty.GetBytes().GetSize(), 0);
    // Preset to 7 so that the 0 below proves the call wrote it.
    uint64_t size = 7;
    EXPECT_EQ(empty.GetData(&size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST(MvBuffer, InlineByteReadsMatchRead)
{
    MvBuffer buffer("\x01\xff", 2);
    EXPECT_EQ(buffer.ReadByte(), 1);
    // 0xFF comes back as 255, not sign-extended, so it stays distinct from the -1 for the end.
    EXPECT_EQ(buffer.ReadByte(), 255);
    EXPECT_EQ(buffer.ReadByte(), -1);
    EXPECT_EQ(buffer.Tell(), 2);
}

TEST(MvBuffer, NamesAndCasts)
{
    MvObjectPtr<MvBuffer> buffer = MakeBuffer("x");
    EXPECT_STREQ(buffer->GetClassName(), "MvBuffer");
    EXPECT_TRUE(buffer->GetName() == "MvStream");
    for (const char* name : {"MvBuffer", "MvStream", "MvObject"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(buffer->Cast(name), nullptr);
    }
    // Names it does not answer to give null, not an error.
    EXPECT_EQ(buffer->Cast("MvFilter"), nullptr);
    EXPECT_EQ(buffer->Cast("MvStreamImplemented"), nullptr);
}
