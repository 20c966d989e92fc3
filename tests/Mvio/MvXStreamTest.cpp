/*
 * Checks line and token reading, saved positions, searching, wrapped writing and source ownership
 * in a text stream laid over another stream. OpenText puts the same data on four kinds of source,
 * and several reading tests loop over them, because the inline paths and the virtual reads must
 * agree. A line or an unquoted token also consumes the end it stops at, so Tell is compared along
 * with the text. Returned lengths leave out the terminating zero, while buffer sizes have to
 * include it.
 */
#include "Mvio/MvXStream.h"

#include <string>
#include <vector>

#include "MvTestSupport.h"
#include "MvioTestStreams.h"

namespace {

// The sources a text stream meets: memory (inline path), a block filter (inline path),
// a plain stream (virtual reads) and a forward-only stream behind a one-step-back filter.
enum class Source { Buffer, Blocks, Plain, Forward };
constexpr Source kAllSources[] = {Source::Buffer, Source::Blocks, Source::Plain, Source::Forward};

const char* SourceName(Source kind)
{
    switch (kind) {
    case Source::Buffer:
        return "buffer";
    case Source::Blocks:
        return "blocks";
    case Source::Plain:
        return "plain";
    case Source::Forward:
        return "forward";
    }
    return "";
}

// Builds the source with new and hands its reference to the text stream through the true argument,
// so releasing the returned pointer frees the whole chain. Callers may cast GetStream() to
// MvTestStream for Plain, where no filter lies between.
MvObjectPtr<MvXStream> OpenText(const std::string& data, Source kind)
{
    MvStream* source = nullptr;
    switch (kind) {
    case Source::Buffer:
        source = new MvBuffer(data.data(), data.size());
        break;
    case Source::Blocks: {
        // Blocks of 16 bytes make longer data cross a block edge, where an inline reader has to
        // refill.
        auto* blocks = new MvBufferFilter(16);
        // The pointer from MakeBuffer dies at the end of this statement, so the filter has to hold
        // a reference of its own.
        blocks->SetStream(MakeBuffer(data).Get());
        source = blocks;
        break;
    }
    case Source::Plain:
        source = new MvTestStream(data);
        break;
    case Source::Forward: {
        auto* plain = new MvTestStream(data);
        // MvTestStream seeks by default; this forces the step back to come from the filter above
        // it.
        plain->mSeekable = false;
        auto* seekable = new MvSeekableStream;
        seekable->SetStream(plain, true);
        source = seekable;
        break;
    }
    }
    MvObjectPtr<MvXStream> text;
    text.Adopt(new MvXStream(source, true));
    return text;
}

// Collects lines until a call leaves the position where it was. The length can't serve as the end
// test, since an empty line returns 0 as well. Lines must be shorter than the 100-byte buffer, or
// ReadLine raises BufferTooSmall.
std::vector<std::string> ReadLines(MvXStream* text)
{
    std::vector<std::string> lines;
    char line[100];
    for (;;) {
        const int64_t before = text->Tell();
        const int64_t length = text->ReadLine(line, sizeof(line));
        if (text->Tell() == before)
            return lines;
        EXPECT_EQ(length, int64_t(std::strlen(line)));
        lines.emplace_back(line);
    }
}

}  // namespace

TEST(MvXStream, ReadLineAcceptsTheFourLineEnds)
{
    using Lines = std::vector<std::string>;
    // Both two-byte pairs count as one end, but a repeated byte counts as two: "x\r\ry\r" has an
    // empty line in the middle. In "x\n\r\n" the first pair is taken greedily and the last line
    // feed then ends an empty line. A zero byte ends a line too, and a final line end starts no
    // further line.
    struct Case {
        std::string data;
        Lines lines;
    } const cases[] = {
        {"a\r\nb\n\rc\rd\ne\r\n\r\nf", {"a", "b", "c", "d", "e", "", "f"}},
        {"x\n\ny", {"x", "", "y"}},
        {"x\r\ry\r", {"x", "", "y"}},
        {"x\n\r\n", {"x", ""}},
        {"last line", {"last line"}},
        {std::string("a\0b\n", 4), {"a", "b"}},
        {"\n", {""}},
        {"", {}},
    };
    for (Source kind : kAllSources) {
        SCOPED_TRACE(SourceName(kind));
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << '[' << c.data << ']');
            MvObjectPtr<MvXStream> text = OpenText(c.data, kind);
            EXPECT_EQ(ReadLines(text.Get()), c.lines);
            // At the end the position stays and the line is empty.
            char line[8] = "junk";
            const int64_t end = text->Tell();
            // The buffer starts as "junk", so the empty string proves that the terminator is
            // written even when nothing is read.
            EXPECT_EQ(text->ReadLine(line, sizeof(line)), 0);
            EXPECT_STREQ(line, "");
            EXPECT_EQ(text->Tell(), end);
        }
    }
}

TEST(MvXStream, ReadLineNeedsRoomForTheTerminator)
{
    for (Source kind : kAllSources) {
        SCOPED_TRACE(SourceName(kind));
        MvObjectPtr<MvXStream> text = OpenText("123456789\n1234567890\nabcdef\nrest", kind);
        char line[10];
        // Nine characters and the terminator fill the ten bytes exactly; the second line is one
        // character longer and fails.
        EXPECT_EQ(text->ReadLine(line, 10), 9);
        EXPECT_STREQ(line, "123456789");
        EXPECT_MV_ERROR(text->ReadLine(line, 10), MvErr::BufferTooSmall);
        // The failed call had consumed part of the line already. Reading without a buffer moves on
        // to the next line and returns 0 whatever it skips.
        EXPECT_EQ(text->ReadLine(nullptr, 1000), 0);  // skips the rest of that line
        // Without a buffer at most size bytes are skipped, without error.
        text->ReadLine(nullptr, 3);
        EXPECT_EQ(text->ReadLine(line, 10), 3);
        EXPECT_STREQ(line, "def");
        // Size 0 has no room even for the terminator. The call fails before consuming anything, so
        // "rest" is still complete for the next one.
        EXPECT_MV_ERROR(text->ReadLine(line, 0), MvErr::BufferTooSmall);
        EXPECT_EQ(text->ReadLine(line, 10), 4);
        EXPECT_STREQ(line, "rest");
    }
}

TEST(MvXStream, ReadLineEndsTheLineAtAReadFailure)
{
    MvObjectPtr<MvXStream> text = OpenText("abcdef\n", Source::Plain);
    // The test stream hands out bytes up to offset 3 and raises on the next read. The first
    // ReadLine returns what it has and hides the failure; the second has nothing to return and
    // lets the error through.
    static_cast<MvTestStream*>(text->GetStream())->mFailAt = 3;
    char line[20];
    EXPECT_EQ(text->ReadLine(line, sizeof(line)), 3);
    EXPECT_STREQ(line, "abc");
    EXPECT_MV_ERROR(text->ReadLine(line, sizeof(line)), MvErr::FileReadFailed);

    // A decoder that meets bad input under the step-back filter.
    auto* hex = new ASCIIHexDecode;
    hex->SetStream(MakeBuffer("4142430a44G").Get());
    auto* seekable = new MvSeekableStream;
    seekable->SetStream(hex, true);
    MvXStream decoded(seekable, true);
    EXPECT_EQ(decoded.ReadLine(line, sizeof(line)), 3);
    EXPECT_STREQ(line, "ABC");
    EXPECT_EQ(decoded.ReadLine(line, sizeof(line)), 1);
    EXPECT_STREQ(line, "D");
    EXPECT_MV_ERROR(decoded.ReadLine(line, sizeof(line)), MvErr::EOFReached);
}

TEST(MvXStream, ReadTokenWithAndWithoutQuotes)
{
    struct Case {
        std::string data;
        bool quotes;
        std::string word;
        // Zero stands for a zero byte, the end of the data or a closing quote, so it can't tell
        // these apart. After a closing quote the next byte stays unread: "a b"x stops at 5, before
        // the x.
        int delimiter;
        int64_t position;  // afterwards
    } const cases[] = {
        {"  \"ab \\\"c\" d", true, "\"ab \"c\"", 0, 10},
        {"  \"ab \\\"c\" d", false, "\"ab", ' ', 6},
        {"   ", false, "", 0, 3},
        {"", true, "", 0, 0},
        {"\tword\r\n", false, "word", '\r', 6},
        {std::string("a\0b", 3), false, "a", 0, 2},
        {std::string("\0\0x y", 5), false, "x", ' ', 4},
        {std::string("\"ab\0cd\"", 7), true, "\"ab", 0, 4},
        {"\"a\\\\b\" c", true, "\"a\\b\"", 0, 6},
        {"\"abc", true, "\"abc", 0, 4},
        {"a\"b c\"", true, "a\"b", ' ', 4},
        {"\"a b\"x", true, "\"a b\"", 0, 5},
    };
    for (Source kind : kAllSources) {
        SCOPED_TRACE(SourceName(kind));
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << '[' << c.data << "] quotes " << c.quotes);
            MvObjectPtr<MvXStream> text = OpenText(c.data, kind);
            char word[32];
            // Starts at a value no case expects, so a delimiter left unset would show.
            int delimiter = -1;
            EXPECT_EQ(text->ReadToken(word, sizeof(word), &delimiter, c.quotes), int64_t(c.word.size()));
            EXPECT_EQ(word, c.word);
            EXPECT_EQ(delimiter, c.delimiter);
            EXPECT_EQ(text->Tell(), c.position);
        }
    }
}

TEST(MvXStream, ReadTokenNeedsRoomForTheTerminator)
{
    // "abc" needs 4 bytes and the quoted "ab" needs 5, as the quotes are stored too. Without a
    // buffer the size still limits an unquoted word, so "abcd" fails at 4, but a quoted word is
    // skipped at any length here.
    struct Case {
        const char* data;
        bool quotes;
        int64_t size;
        bool buffer;
        bool fits;
    } const cases[] = {
        {"abc def", false, 4, true, true},
        {"abcd ef", false, 4, true, false},
        {"\"ab\" x", true, 5, true, true},
        {"\"ab\" x", true, 4, true, false},
        {"abcd", false, 4, false, false},
        {"abc", false, 4, false, true},
        {"\"a long quoted word\"", true, 4, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.data << " size " << c.size);
        MvObjectPtr<MvXStream> text = OpenText(c.data, Source::Buffer);
        char word[8] = {};
        // The sizes used are 4 and 5, so the mark stays inside the eight-byte array and is the
        // first byte past the permitted ones.
        word[c.size] = '#';  // nothing is written beyond size bytes
        char* buffer = c.buffer ? word : nullptr;
        if (c.fits)
            text->ReadToken(buffer, c.size, nullptr, c.quotes);
        else
            EXPECT_MV_ERROR(text->ReadToken(buffer, c.size, nullptr, c.quotes), MvErr::BufferTooSmall);
        EXPECT_EQ(word[c.size], '#');
    }
    MvObjectPtr<MvXStream> text = OpenText("abc", Source::Buffer);
    char word[4];
    EXPECT_MV_ERROR(text->ReadToken(word, 0), MvErr::BufferTooSmall);
    // The size is checked before the source is touched.
    EXPECT_EQ(text->Tell(), 0);
}

TEST(MvXStream, GetCharGivesBytesOrMinusOne)
{
    MvObjectPtr<MvXStream> empty = OpenText("", Source::Buffer);
    EXPECT_EQ(empty->GetChar(), -1);
    for (Source kind : kAllSources) {
        SCOPED_TRACE(SourceName(kind));
        MvObjectPtr<MvXStream> text = OpenText(std::string("a\0\xff", 3), kind);
        EXPECT_EQ(text->GetChar(), 'a');
        EXPECT_EQ(text->GetChar(), 0);
        // Bytes come back unsigned, which keeps 0xff apart from the -1 for the end.
        EXPECT_EQ(text->GetChar(), 255);
        EXPECT_EQ(text->GetChar(), -1);
    }
    MvObjectPtr<MvXStream> failing = OpenText("ab", Source::Plain);
    static_cast<MvTestStream*>(failing->GetStream())->mFailAt = 1;
    EXPECT_EQ(failing->GetChar(), 'a');
    // A read error is reported as -1 and not raised, so a caller can't tell it from the end.
    EXPECT_EQ(failing->GetChar(), -1);
    MvXStream none;
    EXPECT_EQ(none.GetChar(), -1);
}

TEST(MvXStream, PushBackAndPopBackReturnToSavedPositions)
{
    // The 18 bytes span two 16-byte blocks, so going back from "four" to "two" has to return to
    // the first block.
    MvObjectPtr<MvXStream> text = OpenText("one two three four", Source::Blocks);
    char word[16];
    text->ReadToken(word, sizeof(word));
    // Saves position 4, just past the blank that ended "one".
    text->PushBack();
    for (int i = 0; i < 3; ++i)
        text->ReadToken(word, sizeof(word));
    EXPECT_STREQ(word, "four");
    text->PopBack();
    text->ReadToken(word, sizeof(word));
    EXPECT_STREQ(word, "two");
    // PopBack removes the position it returns to, so a second one finds the stack empty.
    EXPECT_MV_ERROR(text->PopBack(), MvErr::BufferError);

    // Fills the stack to its limit; one more position raises an error and does not push out the
    // oldest.
    for (int i = 0; i < MvXStream::kMaxPositions; ++i)
        text->PushBack();
    EXPECT_MV_ERROR(text->PushBack(), MvErr::BufferError);
    text->SetStream(MakeBuffer("x").Get());  // a new source empties the stack
    EXPECT_MV_ERROR(text->PopBack(), MvErr::BufferError);
    // The stack is usable again after the failed calls and the change of source.
    text->PushBack();
    text->PopBack();
}

TEST(MvXStream, SkipToStopsAfterTheWord)
{
    MvObjectPtr<MvXStream> text = OpenText("NUMBER_OF_FIELDS 3\nBEGIN_DATA\n1 2 3\n", Source::Buffer);
    text->SkipTo("BEGIN_DATA");
    // The first line takes 19 bytes and "BEGIN_DATA" with its line feed 11, so reading goes on at
    // the data.
    EXPECT_EQ(text->Tell(), 30);
    char word[8];
    text->ReadToken(word, sizeof(word));
    EXPECT_STREQ(word, "1");
    // The search runs forward from the current position to the end of the data and raises when the
    // word does not turn up.
    EXPECT_MV_ERROR(text->SkipTo("END_DATA"), MvErr::NotFound);
    EXPECT_MV_ERROR(text->SkipTo(nullptr), MvErr::ArgErr);

    // A word of 100 bytes or more ends the search.
    MvObjectPtr<MvXStream> longWord = OpenText(std::string(100, 'w') + " target", Source::Buffer);
    EXPECT_MV_ERROR(longWord->SkipTo("target"), MvErr::NotFound);
    // 99 bytes plus the terminator is the longest word the search gets past.
    MvObjectPtr<MvXStream> fits = OpenText(std::string(99, 'w') + " target", Source::Buffer);
    fits->SkipTo("target");
}

TEST(MvXStream, WriteTextWrapsAtTheLineLength)
{
    MvBuffer out;
    MvXStream text(&out, false);
    text.SetLineLength(10);
    text.WriteText("abcdef");
    EXPECT_EQ(text.GetColumn(), 6);
    // Column 6 plus 5 would pass 10, so a line feed goes out before the text and the column
    // restarts at 5. The whole string moves to the new line; it is not split.
    text.WriteText("ghijk");
    EXPECT_EQ(text.GetColumn(), 5);
    text.WriteString("LMNOPQRSTU");  // never wrapped
    EXPECT_EQ(text.GetColumn(), 15);
    text.WriteText("x\ny");
    // Column 15 forces a wrap before "x"; the line feed inside the text then resets the column,
    // leaving the 1 of "y".
    EXPECT_EQ(text.GetColumn(), 1);
    // 1 + 9 is exactly 10, and a line may fill its length, so no wrap happens.
    text.Printf("%d", 123456789);
    EXPECT_EQ(text.GetColumn(), 10);
    text.WriteText("");
    text.WriteText(nullptr);
    // Length 0 turns off both wrapping and column counting.
    text.SetLineLength(0);
    text.WriteText("no wrap at all");
    EXPECT_EQ(text.GetColumn(), 10);  // frozen
    EXPECT_EQ(ContentOf(&out), "abcdef\nghijkLMNOPQRSTU\nx\ny123456789no wrap at all");
}

TEST(MvXStream, PrintfWritesLongOutputWhole)
{
    MvBuffer out;
    MvXStream text(&out, false);
    const std::string longText(6000, 'p');
    text.Printf("%s|%.3f", longText.c_str(), 0.5);
    EXPECT_EQ(ContentOf(&out), longText + "|0.500");
}

TEST(MvXStream, WithoutSourceReadsFailAndWritesDoNothing)
{
    MvXStream text;
    char byte;
    EXPECT_MV_ERROR(text.Read(&byte, 1), MvErr::EOFReached);
    EXPECT_MV_ERROR(text.Seek(0, MvStream::kFromStart), MvErr::EOFReached);
    EXPECT_MV_ERROR(text.Tell(), MvErr::EOFReached);
    EXPECT_MV_ERROR(text.ReadLine(&byte, 1), MvErr::EOFReached);
    EXPECT_MV_ERROR(text.ReadToken(&byte, 1), MvErr::EOFReached);
    int64_t written = -7;
    text.Write("abc", 3, &written);
    // A write without a source is dropped silently and leaves the count untouched, so a caller
    // must initialize it to notice.
    EXPECT_EQ(written, -7);
    text.WriteText("abc");
    EXPECT_FALSE(text.IsSeekable());

    EXPECT_STREQ(text.GetClassName(), "MvFilter");
    EXPECT_NE(text.Cast("MvFilter"), nullptr);
    // The class name is that of the base filter, so a cast by name can't single out a text stream.
    // MvCast can, and it gives null for another filter.
    EXPECT_EQ(MvCast<MvXStream>(&text), &text);
    ASCII85Decode other;
    EXPECT_EQ(MvCast<MvXStream>(&other), nullptr);
}

TEST(MvXStream, AdoptsOrSharesItsSource)
{
    auto* source = new MvBuffer("a b", 3);
    {
        MvXStream shared(source, false);
        // Sharing adds a reference and gives it back on destruction; adopting below takes over the
        // existing one, so the count stays 1.
        EXPECT_EQ(source->GetRefCount(), 2);
    }
    EXPECT_EQ(source->GetRefCount(), 1);
    {
        MvXStream owner(source, true);
        EXPECT_EQ(source->GetRefCount(), 1);
        // The owner's destructor releases the adopted reference. Without this extra one the buffer
        // would be gone before its count is read.
        source->AddRef();
    }
    EXPECT_EQ(source->GetRefCount(), 1);
    source->Release();
}
