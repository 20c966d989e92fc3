/*
 * Exercises the operations common to streams and the helper functions for text, words, 16-bit
 * integers and UTF-16 strings. Input comes from a memory buffer or a counting test stream, and
 * output goes to a fresh MvBuffer whose bytes are compared with literals. The case tables pair a
 * result with the position left behind, because a caller goes on reading from there. A test that
 * reads back what it wrote has to seek to the start first, since writing leaves the position at
 * the end. Null streams are covered too: the text writers ignore them, while copying, searching
 * and the integer and UTF-16 helpers raise ArgErr.
 */
#include "Mvio/MvStream.h"

#include <string>
#include <vector>

#include "MvTestSupport.h"
#include "MvTools/MvProgress.h"
#include "MvioTestStreams.h"

namespace {

// Overrides nothing, so each call on it lands in the default that MvStreamImplemented supplies.
class MvTestUndefined : public MvStreamImplemented { };

// Provides Seek alone, so IsSeekable can succeed.
class MvTestSeekOnly : public MvStreamImplemented {
public:
    void Seek(int64_t, int) override { }
};

// Keeps the reported fractions in call order, so a test can compare the whole sequence and also
// see that no report was made.
class MvTestProgress : public MvProgress {
public:
    void SetProgress(double fraction) override { mReports.push_back(fraction); }
    std::vector<double> mReports;
};

}  // namespace

TEST(MvStreamImplemented, UnprovidedOperationsFailWithUndefProc)
{
    MvTestUndefined stream;
    char byte = 0;
    EXPECT_MV_ERROR(stream.Read(&byte, 1), MvErr::UndefProc);
    EXPECT_MV_ERROR(stream.Write(&byte, 1), MvErr::UndefProc);
    // The offset is valid for an empty stream, so the error can come from the missing Seek alone
    // and not from a range check.
    EXPECT_MV_ERROR(stream.Seek(0, MvStream::kFromStart), MvErr::UndefProc);
    EXPECT_MV_ERROR(stream.Tell(), MvErr::UndefProc);
    EXPECT_FALSE(stream.IsSeekable());
    // Seekability follows from whether Seek succeeds: the class above raises UndefProc and counts
    // as not seekable, while an empty Seek override is enough to turn the answer around.
    EXPECT_TRUE(MvTestSeekOnly().IsSeekable());

    EXPECT_STREQ(stream.GetClassName(), "MvStreamImplemented");
    EXPECT_TRUE(stream.GetName() == "MvStream");
    // Cast goes by class name and accepts the class itself as well as its base; an unrelated
    // stream class gives null instead of an error.
    EXPECT_NE(stream.Cast("MvStreamImplemented"), nullptr);
    EXPECT_NE(stream.Cast("MvStream"), nullptr);
    EXPECT_EQ(stream.Cast("MvBuffer"), nullptr);
}

TEST(MvStream, OperatorsAndTextWritersWriteTheBytes)
{
    MvBuffer out;
    // Numbers are written as decimal text without separators, so -1234567890123 followed by 7
    // shows up as "-12345678901237". The cast and the LL suffix pick the 64-bit overload.
    out << "ab" << MvString("cd") << 0 << -42 << static_cast<long long>(-1234567890123LL) << 7LL;
    out.WriteString(MvString("!"));
    // A null character pointer adds nothing, so the "!" stays the last byte.
    out << static_cast<const char*>(nullptr);
    EXPECT_EQ(ContentOf(&out), "abcd0-42-12345678901237!");

    MvBuffer text;
    StreamWriteText(&text, "xyz");
    StreamWriteText(&text, nullptr);
    StreamWriteText(nullptr, "ignored");
    // %5.2f pads 2.5 to the five characters " 2.50", which accounts for the blank after the first
    // bar.
    StreamPrintf(&text, " %d|%5.2f|%s", 12, 2.5, "s");
    StreamPrintf(nullptr, "%d", 1);
    EXPECT_EQ(ContentOf(&text), "xyz 12| 2.50|s");
}

TEST(MvStream, PrintfWritesLongOutputWhole)
{
    // At 10002 bytes with the brackets, the result shows a cut by any smaller formatting buffer;
    // the closing ">" would be the first byte to go.
    const std::string longText(10000, 'L');
    MvBuffer out;
    StreamPrintf(&out, "<%s>", longText.c_str());
    EXPECT_EQ(ContentOf(&out), "<" + longText + ">");
}

TEST(MvStream, CopyToCopiesCountOrEverything)
{
    std::string data;
    // 2500 is no multiple of the chunk sizes used below, so the last chunk is a partial one, and
    // the repeating alphabet makes a shifted copy visible.
    for (int i = 0; i < 2500; ++i)
        data += char('a' + i % 26);
    {
        SCOPED_TRACE("count 0 copies everything");
        MvObjectPtr<MvBuffer> source = MakeBuffer(data);
        MvBuffer dest;
        MvTestProgress progress;
        source->CopyTo(&dest, 0, 1000, true, [&](double f) { progress.SetProgress(f); });
        EXPECT_EQ(ContentOf(&dest), data);
        // With count 0 there is no known total to take a fraction of, so the callback stays unused
        // even though three chunks of 1000 are needed.
        EXPECT_TRUE(progress.mReports.empty());
    }
    {
        SCOPED_TRACE("a count stops there and reports progress per chunk");
        MvObjectPtr<MvBuffer> source = MakeBuffer(data);
        // The copy starts at the current position, not at the beginning: 100 skipped plus 2000
        // copied leaves Tell at 2100.
        source->Seek(100, MvStream::kFromStart);
        MvBuffer dest;
        MvTestProgress progress;
        source->CopyTo(&dest, 2000, 800, true, [&](double f) { progress.SetProgress(f); });
        EXPECT_EQ(ContentOf(&dest), data.substr(100, 2000));
        EXPECT_EQ(source->Tell(), 2100);
        // 2000 bytes in chunks of 800 go as 800, 800 and 400. The fractions are 800/2000 and
        // 1600/2000; the final partial chunk makes no report, so a caller can't wait for 1.0.
        EXPECT_EQ(progress.mReports, (std::vector<double>{0.4, 0.8}));
    }
    {
        SCOPED_TRACE("the default chunk");
        // MvTestStream counts its Read calls, which reveals the chunk size. The short third read
        // also ends the copy, as no fourth call is made to see the end.
        MvTestStream source(data);
        MvBuffer dest;
        source.CopyTo(&dest);
        EXPECT_EQ(ContentOf(&dest), data);
        EXPECT_EQ(source.mReadCalls, 3);  // 1024, 1024, 452
    }
    {
        SCOPED_TRACE("a short source with failOnShort");
        MvObjectPtr<MvBuffer> source = MakeBuffer(data);
        MvBuffer dest;
        // The error comes after the copying: 2500 of 3000 bytes arrive in the destination before
        // IOErr is raised, so a caller that catches it still holds partial output. Chunk size 0 is
        // accepted here.
        EXPECT_MV_ERROR(source->CopyTo(&dest, 3000, 0, true), MvErr::IOErr);
        EXPECT_EQ(ContentOf(&dest), data);  // what was there is copied
    }
    {
        SCOPED_TRACE("a short source without failOnShort");
        MvObjectPtr<MvBuffer> source = MakeBuffer(data);
        MvBuffer dest;
        source->CopyTo(&dest, 3000, 0, false);
        EXPECT_EQ(ContentOf(&dest), data);
    }
    MvObjectPtr<MvBuffer> source = MakeBuffer(data);
    EXPECT_MV_ERROR(source->CopyTo(nullptr), MvErr::ArgErr);
}

TEST(MvStream, FindTextStopsJustPastTheMatch)
{
    // "aaab" with "aab" needs a search that falls back to a shorter partial match: after "aa" the
    // third "a" must not discard both earlier ones. An empty text matches at once and consumes
    // nothing.
    struct Case {
        const char* data;
        const char* text;
        bool found;
        // After a hit this is the offset just past the match, for example 2 + 6 = 8 for "needle"
        // in "xyneedlezz". After a miss the whole stream has been consumed.
        int64_t position;  // afterwards
    } const cases[] = {
        {"xyneedlezz", "needle", true, 8},
        {"aaab", "aab", true, 4},
        {"needle", "needle", true, 6},
        {"needl", "needle", false, 5},
        {"abc", "abcdef", false, 3},
        {"abcabc", "cab", true, 5},
        {"abcdef", "x", false, 6},
        {"abc", "", true, 0},
        {"", "", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.data << " / " << c.text);
        MvObjectPtr<MvBuffer> stream = MakeBuffer(c.data);
        EXPECT_EQ(StreamFindText(stream.Get(), c.text), c.found);
        EXPECT_EQ(stream->Tell(), c.position);
    }
    EXPECT_MV_ERROR(StreamFindText(nullptr, "x"), MvErr::ArgErr);
}

TEST(MvStream, ReadWordWithAndWithoutQuotes)
{
    const std::string longWord(300, 'w');
    // With empty delimiters leading blanks are skipped and white space or a zero byte ends the
    // word. A given delimiter set replaces white space altogether, and then a leading delimiter is
    // not skipped: ",a" gives an empty word. Backslashes stay in a quoted word.
    struct Case {
        std::string data;
        bool quotes;
        const char* delimiters;
        std::string word;
        // The ending delimiter is consumed, so "a,b" leaves 2. A quoted word ends with its closing
        // quote and leaves what follows unread: 2 blanks and 8 characters give 10. A zero byte
        // ends even a quoted word.
        int64_t position;  // afterwards
    } const cases[] = {
        {"  \"a b\\\"c\" d", true, "", "\"a b\\\"c\"", 10},
        {"  \"a b\\\"c\" d", false, "", "\"a", 5},
        {"\t\r\nword\nnext", false, "", "word", 8},
        {"plain", true, "", "plain", 5},
        {"", false, "", "", 0},
        {"   ", false, "", "", 3},
        {std::string("\0abc", 4), false, "", "", 1},
        {std::string("ab\0cd", 5), false, "", "ab", 3},
        {std::string("\"ab\0cd\"", 7), true, "", "\"ab", 4},
        {"a,b", false, ",", "a", 2},
        {",a", false, ",", "", 1},
        {"  a b", false, ",", "  a b", 5},  // blank is no delimiter here
        {" \"x\\", true, "", "\"x\\", 4},  // quoted word cut by the end
        {longWord + " tail", false, "", longWord, 301},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '[' << c.data << "] quotes " << c.quotes);
        MvObjectPtr<MvBuffer> stream = MakeBuffer(c.data);
        const MvString word = StreamReadWord(stream.Get(), c.quotes, c.delimiters);
        // Built from the reported length instead of the terminating zero, so that a zero byte
        // wrongly kept in the word would show.
        EXPECT_EQ(std::string(word.c_str(), size_t(word.GetLength())), c.word);
        EXPECT_EQ(stream->Tell(), c.position);
    }
    EXPECT_MV_ERROR(StreamReadWord(nullptr, false), MvErr::ArgErr);
}

TEST(MvStream, UInt16InEitherByteOrder)
{
    MvBuffer out;
    StreamWriteUInt16(&out, 0x1234, kMvLittleEndian);
    StreamWriteUInt16(&out, 0x1234, kMvBigEndian);
    StreamWriteUInt16(&out, 0xABCD, 7);  // any other value is big endian
    EXPECT_EQ(ContentOf(&out), "\x34\x12\x12\x34\xAB\xCD");

    out.Seek(0, MvStream::kFromStart);
    EXPECT_EQ(StreamReadUInt16(&out, true, kMvLittleEndian), 0x1234);
    EXPECT_EQ(StreamReadUInt16(&out, true, kMvBigEndian), 0x1234);
    // These bytes were written as AB CD; reading them in the other order swaps them to 0xCDAB, so
    // the order given at reading is what counts.
    EXPECT_EQ(StreamReadUInt16(&out, true, kMvLittleEndian), 0xCDAB);
    // The three values used up the six bytes. At the end the flag decides between FormatErr and a
    // silent 0, and a 0 can then not be told from a stored zero.
    EXPECT_MV_ERROR(StreamReadUInt16(&out, true, kMvLittleEndian), MvErr::FormatErr);
    EXPECT_EQ(StreamReadUInt16(&out, false, kMvLittleEndian), 0);

    // A lone byte: the missing one counts as 0.
    MvObjectPtr<MvBuffer> half = MakeBuffer("\x12");
    EXPECT_EQ(StreamReadUInt16(half.Get(), false, kMvBigEndian), 0x1200);
    // The lone byte was consumed by the read before, so without this seek the next one would see
    // no byte at all.
    half->Seek(0, MvStream::kFromStart);
    EXPECT_EQ(StreamReadUInt16(half.Get(), false, kMvLittleEndian), 0x0012);
    half->Seek(0, MvStream::kFromStart);
    EXPECT_MV_ERROR(StreamReadUInt16(half.Get(), true, kMvBigEndian), MvErr::FormatErr);

    EXPECT_MV_ERROR(StreamReadUInt16(nullptr, false, kMvBigEndian), MvErr::ArgErr);
    EXPECT_MV_ERROR(StreamWriteUInt16(nullptr, 1, kMvBigEndian), MvErr::ArgErr);
}

TEST(MvStream, UTF16StringsRoundTripInBothOrders)
{
    const MvString text("A\xC3\xA9\xF0\x9D\x84\x9E");  // A, e acute, a code point above U+FFFF
    for (int order : {kMvLittleEndian, kMvBigEndian}) {
        SCOPED_TRACE(order);
        for (bool terminator : {false, true}) {
            MvBuffer out;
            StreamWriteUTF16String(&out, text, terminator, order);
            const std::string bytes = ContentOf(&out);
            // A, the accented e and the surrogate pair make 1 + 1 + 2 = 4 units; the terminator is
            // counted as a fifth.
            const uint32_t units = terminator ? 5 : 4;  // the surrogate pair counts twice
            ASSERT_EQ(bytes.size(), 4 + 2 * units);
            // The four-byte count is big endian in both orders; the order argument applies to the
            // units alone.
            EXPECT_EQ(bytes.substr(0, 4), std::string("\0\0\0", 3) + char(units));
            EXPECT_EQ(bytes.substr(4, 2), order == kMvLittleEndian ? std::string("A\0", 2) : std::string("\0A", 2));
            out.Seek(0, MvStream::kFromStart);
            // The text compares equal with and without a terminator, so the reader drops the
            // counted zero unit.
            EXPECT_EQ(StreamReadUTF16String(&out, order, true), text);
        }
    }
    MvBuffer empty;
    StreamWriteUTF16String(&empty, MvString(), false, kMvBigEndian);
    EXPECT_EQ(ContentOf(&empty), std::string("\0\0\0\0", 4));
}

TEST(MvStream, UTF16StringsDropTrailingZerosAndBlankInnerOnes)
{
    // In the first case five units A, 0, B, 0, 0 are read: the two trailing zeros go and the inner
    // one becomes a blank, giving "A B".
    struct Case {
        std::string bytes;
        const char* text;
    } const cases[] = {
        {std::string("\0\0\0\5\0A\0\0\0B\0\0\0\0", 14), "A B"},
        {std::string("\0\0\0\0", 4), ""},
        {std::string("\0\0\0\2\0\0\0\0", 8), ""},
        {std::string("\0\0\0\3\0A\0B", 8), "AB"},  // short: the missing unit reads as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MvObjectPtr<MvBuffer> in = MakeBuffer(c.bytes);
        EXPECT_EQ(StreamReadUTF16String(in.Get(), kMvBigEndian, false), c.text);
    }
    // Two bytes can't hold the four-byte count.
    MvObjectPtr<MvBuffer> shortCount = MakeBuffer(std::string("\0\0", 2));
    EXPECT_MV_ERROR(StreamReadUTF16String(shortCount.Get(), kMvBigEndian, true), MvErr::FormatErr);
    MvObjectPtr<MvBuffer> shortUnits = MakeBuffer(std::string("\0\0\0\3\0A\0B", 8));
    EXPECT_MV_ERROR(StreamReadUTF16String(shortUnits.Get(), kMvBigEndian, true), MvErr::FormatErr);
    // A hostile count over a short stream ends with the stream.
    MvObjectPtr<MvBuffer> hostile = MakeBuffer(std::string("\xFF\xFF\xFF\xFF\0A", 6));
    EXPECT_EQ(StreamReadUTF16String(hostile.Get(), kMvBigEndian, false), "A");
    EXPECT_MV_ERROR(StreamReadUTF16String(nullptr, kMvBigEndian, false), MvErr::ArgErr);
    EXPECT_MV_ERROR(StreamWriteUTF16String(nullptr, "x", false, kMvBigEndian), MvErr::ArgErr);
}
