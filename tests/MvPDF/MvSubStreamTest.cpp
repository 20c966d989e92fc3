/*
 * Checks a read-only window onto part of another stream, where positions count from the window's
 * start and reads are cut at its end. The sub-stream keeps its own position and moves the source
 * only when a read finds it elsewhere, which a source that counts its seeks makes visible. The
 * later tests let two windows share one source and check what happens to the source when a window
 * is read to its end.
 */
#include "MvPDF/MvSubStream.h"

#include <string>

#include <gtest/gtest.h>

#include "../Mvio/MvioTestStreams.h"
#include "MvTestSupport.h"
#include "Mvio/MvFile.h"

namespace {

// Adds a seek counter to the test stream, whose behaviour is otherwise unchanged because each call
// is passed on.
class SeekCountingStream : public MvTestStream {
public:
    using MvTestStream::MvTestStream;
    void Seek(int64_t offset, int origin) override
    {
        ++mSeeks;
        MvTestStream::Seek(offset, origin);
    }
    int mSeeks = 0;
};

// The result is cut to the number of bytes delivered, so a short read gives a shorter string and
// the end of the data an empty one.
std::string ReadSome(MvStream* s, int64_t n)
{
    std::string out(size_t(n), '\0');
    int64_t got = 0;
    s->Read(out.data(), n, &got);
    out.resize(size_t(got));
    return out;
}

}  // namespace

TEST(MvSubStream, ReadsOnlyItsRange)
{
    auto* source = new SeekCountingStream("0123456789");
    MvObjectPtr<MvStream> holder;
    holder.Adopt(source);
    MvSubStream sub(source, false, 2, 5);
    // One reference belongs to the holder and one to the sub-stream, which takes its own when the
    // second argument is false.
    EXPECT_EQ(source->GetRefCount(), 2);
    EXPECT_EQ(ReadSome(&sub, 3), "234");
    EXPECT_EQ(ReadSome(&sub, 10), "56");  // the request is cut at the end
    EXPECT_EQ(ReadSome(&sub, 10), "");
    EXPECT_EQ(sub.Tell(), 5);
    EXPECT_EQ(source->mSeeks, 1);  // consecutive reads do not seek again
    EXPECT_MV_ERROR(sub.Write("x", 1), MvErr::UndefProc);
    EXPECT_TRUE(sub.IsSeekable());
}

TEST(MvSubStream, SeeksMoveOnlyItsPosition)
{
    MvObjectPtr<MvStream> source;
    source.Adopt(new SeekCountingStream("0123456789"));
    MvSubStream sub(source.Get(), false, 2, 6);
    // The window is 6 bytes long. Origin 1 counts back from the end whatever the sign, so -5 and 5
    // both give 6 - 5 = 1. Origin 2 is relative: 1 + 2 = 3, then 3 - 1 = 2. The unknown origin 7
    // leaves the position at 99.
    struct Case {
        int64_t offset;
        int origin;
        int64_t position;
    } cases[] = {{3, 0, 3}, {-5, 1, 1}, {5, 1, 1}, {2, 2, 3}, {-1, 2, 2}, {99, 0, 99}, {1, 7, 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        sub.Seek(c.offset, c.origin);
        EXPECT_EQ(sub.Tell(), c.position);
    }
    EXPECT_EQ(ReadSome(&sub, 4), "");  // beyond the range
    sub.Seek(-3, 2);
    EXPECT_EQ(sub.Tell(), 96);
    sub.Seek(-10, 0);
    EXPECT_EQ(ReadSome(&sub, 4), "");  // before the range: nothing outside it
    // Neither the seeks nor the reads outside the window reached the source.
    EXPECT_EQ(static_cast<SeekCountingStream*>(source.Get())->mSeeks, 0);
}

TEST(MvSubStream, EmptyRangeNeverTouchesTheSource)
{
    MvObjectPtr<MvStream> source;
    source.Adopt(new SeekCountingStream("abc"));
    MvSubStream sub(source.Get(), false, 1, 0);
    EXPECT_EQ(ReadSome(&sub, 4), "");
    EXPECT_EQ(static_cast<SeekCountingStream*>(source.Get())->mReadCalls, 0);
    // A null source is accepted, and reading yields nothing even though the range claims 10 bytes.
    MvSubStream none(nullptr, false, 0, 10);
    EXPECT_EQ(ReadSome(&none, 4), "");
}

TEST(MvSubStream, TwoRangesOverOneSourceRepositionIt)
{
    auto* source = new SeekCountingStream("abcdefgh");
    // No holder exists here: true hands the initial reference to a, while b takes its own.
    MvSubStream a(source, true, 0, 4);
    MvSubStream b(source, false, 4, 4);
    EXPECT_EQ(ReadSome(&a, 2), "ab");
    EXPECT_EQ(ReadSome(&b, 2), "ef");
    EXPECT_EQ(ReadSome(&a, 2), "cd");
    EXPECT_EQ(ReadSome(&b, 2), "gh");
    // The three seeks go to 4 for "ef", to 2 for "cd" and to 6 for "gh".
    EXPECT_EQ(source->mSeeks, 3);  // a starts where the source stands
}

TEST(MvSubStream, ReleasesTheSourceAtTheEndWhenTold)
{
    auto* source = new SeekCountingStream("abcdef");
    MvObjectPtr<MvStream> holder;
    holder.Adopt(source);
    {
        MvSubStream sub(source, false, 1, 3, MvSubStream::kReleaseAtEnd);
        EXPECT_EQ(source->GetRefCount(), 2);
        EXPECT_EQ(ReadSome(&sub, 3), "bcd");
        // Reading exactly the last byte already counts as the end, with no further empty read
        // needed.
        EXPECT_EQ(source->GetRefCount(), 1);
        EXPECT_EQ(sub.GetSource(), nullptr);
        EXPECT_EQ(ReadSome(&sub, 3), "");
    }
}

TEST(MvSubStream, ClosesAFileAtTheEndWhenTold)
{
    MvTempDir dir;
    MvWriteWholeFile(dir.File("data.bin"), "0123456789");
    MvObjectPtr<MvFile> file;
    file.Adopt(new MvFile(MvFileSpec(dir.File("data.bin").c_str(), 0), MvFile::kModeRead));
    MvSubStream sub(file.Get(), false, 2, 3, MvSubStream::kCloseFileAtEnd);
    EXPECT_EQ(ReadSome(&sub, 2), "23");
    EXPECT_TRUE(file->IsOpen());
    // Two bytes are requested but only one is left of the three, so this read reaches the end and
    // closes the file.
    EXPECT_EQ(ReadSome(&sub, 2), "4");
    EXPECT_FALSE(file->IsOpen());
    EXPECT_EQ(file->GetMode(), MvFile::kModeRead);
    // Still usable: a seek back opens the file again, through the sub-stream and directly.
    sub.Seek(0, MvStream::kFromStart);
    EXPECT_EQ(ReadSome(&sub, 3), "234");
    EXPECT_FALSE(file->IsOpen());
    file->Seek(8, MvStream::kFromStart);
    EXPECT_TRUE(file->IsOpen());
    EXPECT_EQ(file->ReadString(), "89");
}
