/*
 * Checks the stream filters: the ASCII85, hex and run-length codecs, the filter that loads whole
 * blocks, and the one that can step back a single byte. A test puts its input into a memory
 * buffer, hands that to a filter through SetStream and pulls the result out through Read, often
 * with several chunk sizes, so that state kept between calls is tested along with the bytes.
 * Filters hold their source by reference count, and changing or releasing the source also discards
 * decoding state. Errors arrive as MvError and are compared by code, for ASCII85 by message too.
 */
#include "Mvio/MvFilter.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "MvTestSupport.h"
#include "MvioTestStreams.h"

namespace {

// Decodes everything through a filter over a copy of input, in reads of chunk bytes.
template <class Filter>
std::string Decode(std::string_view input, int64_t chunk = 4096)
{
    Filter filter;
    // The pointer returned by MakeBuffer dies at the end of this statement. The buffer lives on
    // only through the reference that SetStream adds.
    filter.SetStream(MakeBuffer(input).Get());
    return ReadAll(&filter, chunk);
}

// Passes when reading the input to its end raises an MvError with this code. With a message given,
// the text must match exactly and the error must carry no source file name; without one only the
// code is compared.
template <class Filter>
void ExpectDecodeError(std::string_view input, int code, const char* message = nullptr)
{
    Filter filter;
    filter.SetStream(MakeBuffer(input).Get());
    try {
        ReadAll(&filter);
        ADD_FAILURE() << "no error";
    } catch (const MvError& e) {
        EXPECT_EQ(e.GetCode(), code);
        if (message) {
            EXPECT_STREQ(e.GetMessage(), message);
            EXPECT_EQ(e.GetFile(), nullptr);
        }
    }
}

// Reads until two reads in a row deliver nothing or a read fails; the error code or 0.
int ReadToError(MvStream* stream, int64_t chunk, std::string* out)
{
    // Serves as the read buffer for every round, so chunk must be at least 1; with 0 each read
    // would deliver nothing and look like the end.
    std::string piece(size_t(chunk), '\0');
    int empty = 0;
    try {
        // One empty read is not yet taken as the end, because a filter may report its failure only
        // on the call after the last byte. The count goes back to 0 as soon as a read delivers
        // something.
        while (empty < 2) {
            int64_t got = 0;
            stream->Read(piece.data(), chunk, &got);
            // Runs only when Read returned normally. Bytes that a failing Read may have stored are
            // lost here, so a filter has to deliver its last good bytes in a call of their own
            // before it fails.
            out->append(piece.data(), size_t(got));
            empty = got == 0 ? empty + 1 : 0;
        }
    } catch (const MvError& e) {
        return e.GetCode();
    }
    return 0;
}

// A plain ASCII85 encoder (with "z" and partial final groups) for round trips.
std::string EncodeASCII85(const std::string& data)
{
    std::string out;
    size_t i = 0;
    // Full groups of four bytes, read as one big-endian number. "Hell" is 0x48656C6C = 1214606444,
    // whose base 85 digits 23, 22, 66, 52, 49 are written as "87cUR".
    for (; i + 4 <= data.size(); i += 4) {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k)
            v = v << 8 | uint8_t(data[i + k]);
        // The short form stands for four zero bytes, so it is used for full groups only; a shorter
        // tail of zeros below is written out as digits.
        if (v == 0) {
            out += 'z';
            continue;
        }
        char group[5];
        // Division yields the lowest digit first, so the group is filled from its end.
        for (int k = 4; k >= 0; --k, v /= 85)
            group[k] = char('!' + v % 85);
        out.append(group, 5);
        // True when this group carried the length onto or past a multiple of 60: after twelve
        // groups 60 % 60 = 0. The line feeds give the decoder white space to skip in longer
        // inputs.
        if (out.size() % 60 < 5)
            out += '\n';
    }
    // One to three bytes are left over. They are filled up with zero bytes, and of the five digits
    // only rest + 1 are kept: "H" becomes 0x48000000 and is written as "8,".
    if (const size_t rest = data.size() - i) {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k)
            v = v << 8 | (k < rest ? uint8_t(data[i + k]) : 0);
        char group[5];
        for (int k = 4; k >= 0; --k, v /= 85)
            group[k] = char('!' + v % 85);
        out.append(group, rest + 1);
    }
    return out + "~>";
}

// The generator's sequence is fixed by the standard, so the same length and seed give the same
// bytes in every run and a failure can be repeated.
std::string RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::string data(n, '\0');
    for (char& c : data)
        c = char(random() & 0xFF);
    return data;
}

}  // namespace

// The base filter refuses to transfer or position, and the reference counts show who owns the
// source after each form of SetStream.
TEST(MvFilter, BaseFailsAndHoldsItsSourceByReference)
{
    MvFilter filter;
    char byte = 0;
    EXPECT_MV_ERROR(filter.Read(&byte, 1), MvErr::UndefProc);
    EXPECT_MV_ERROR(filter.Write(&byte, 1), MvErr::UndefProc);
    EXPECT_MV_ERROR(filter.Seek(0, MvStream::kFromStart), MvErr::UndefProc);
    EXPECT_MV_ERROR(filter.Tell(), MvErr::UndefProc);
    EXPECT_FALSE(filter.IsSeekable());
    EXPECT_EQ(filter.GetStream(), nullptr);
    filter.Flush();  // no source: nothing

    // A new buffer starts with one reference, the creator's, and SetStream adds the filter's,
    // which makes 2.
    auto* a = new MvBuffer;
    filter.SetStream(a);
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(filter.GetStream(), a);
    auto* b = new MvBuffer;
    // With true the filter adds no reference of its own, so the count stays 1 and the test may not
    // release b for now. The former source a loses the filter's reference.
    filter.SetStream(b, true);  // takes over the caller's reference
    EXPECT_EQ(b->GetRefCount(), 1);
    EXPECT_EQ(a->GetRefCount(), 1);
    filter.SetStream(b);  // the same stream again: still one reference, the filter's
    EXPECT_EQ(b->GetRefCount(), 1);
    // Now there are two references, and handing one over for a stream that is already held must
    // drop the surplus; otherwise the count would stay at 2 and the buffer would leak.
    b->AddRef();
    filter.SetStream(b, true);  // handed over again
    EXPECT_EQ(b->GetRefCount(), 1);
    // Without a reference of its own the test would read the count of a destroyed buffer after
    // ReleaseStream.
    b->AddRef();
    filter.ReleaseStream();
    EXPECT_EQ(filter.GetStream(), nullptr);
    EXPECT_EQ(b->GetRefCount(), 1);
    a->Release();
    b->Release();
}

// The last two filter classes in the table and the base share the class name "MvFilter", so
// GetClassName can't tell them apart. Cast can, as it knows each class by its own name and its
// bases.
TEST(MvFilter, NamesAndCasts)
{
    struct Case {
        MvFilter* filter;
        const char* className;
        const char* ownName;
    };
    ASCII85Decode a85;
    ASCIIHexDecode hexDecode;
    ASCIIHexEncode hexEncode;
    RunLengthDecode runLength;
    MvBufferFilter block(16);
    MvSeekableStream seekable;
    MvFilter base;
    const Case cases[] = {
        {&a85, "ASCII85Decode", "ASCII85Decode"},
        {&hexDecode, "ASCIIHexDecode", "ASCIIHexDecode"},
        {&hexEncode, "ASCIIHexEncode", "ASCIIHexEncode"},
        {&runLength, "RunLengthDecode", "RunLengthDecode"},
        {&block, "MvFilter", "MvBufferFilter"},
        {&seekable, "MvFilter", "MvSeekableStream"},
        {&base, "MvFilter", "MvFilter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownName);
        EXPECT_STREQ(c.filter->GetClassName(), c.className);
        EXPECT_TRUE(c.filter->GetName() == "MvStream");
        for (const char* name : {c.ownName, "MvFilter", "MvStream", "MvObject"})
            EXPECT_NE(c.filter->Cast(name), nullptr) << name;
        EXPECT_EQ(c.filter->Cast("MvBuffer"), nullptr);
        // This holds for MvBufferFilter as well, although its Seek works; callers can't conclude
        // from false that Seek fails.
        EXPECT_FALSE(c.filter->IsSeekable());
    }
    // The two classes are siblings under MvFilter, so a cast from one to the other gives null.
    EXPECT_EQ(MvCast<MvBufferFilter>(&seekable), nullptr);
    EXPECT_EQ(MvCast<MvSeekableStream>(&block), nullptr);
    EXPECT_EQ(MvCast<MvBufferFilter>(&block), &block);
}

// Flush on the base filter is passed on to its source. The encoder then writes its end marker even
// though no byte was encoded.
TEST(MvFilter, FlushReachesTheEncoderUnderAFilter)
{
    MvBuffer out;
    ASCIIHexEncode encoder;
    encoder.SetStream(&out);
    MvFilter outer;
    outer.SetStream(&encoder);
    outer.Flush();
    // The streams live on the stack, so the references to them are given back before they are
    // destroyed.
    outer.ReleaseStream();
    encoder.ReleaseStream();
    EXPECT_EQ(ContentOf(&out), ">");
}

TEST(ASCII85Decode, DecodesGroups)
{
    // A final group of n characters gives n - 1 bytes, so "87" gives "H" and "87c" gives "He".
    // "s8W-!" is the largest allowed value, 2^32 - 1. Whatever follows "~>" is ignored.
    struct Case {
        const char* input;
        std::string bytes;
    } const cases[] = {
        {"87cUR~>", "Hell"},
        {"87cURD]~>", "Hello"},
        {" 8 7\tc\r\nU R ~>", "Hell"},
        {"z~>", std::string(4, '\0')},
        {"zz87cUR~>", std::string(8, '\0') + "Hell"},
        {"87~>", "H"},
        {"87c~>", "He"},
        {"87cU~>", "Hel"},
        {"~>", ""},
        {"s8W-!~>", "\xff\xff\xff\xff"},
        {"~>87cUR", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(Decode<ASCII85Decode>(c.input), c.bytes);
        // Reads of 1 and 3 bytes cut through the four bytes of a group, so the filter has to keep
        // the rest for the next call.
        EXPECT_EQ(Decode<ASCII85Decode>(c.input, 1), c.bytes);
        EXPECT_EQ(Decode<ASCII85Decode>(c.input, 3), c.bytes);
    }
}

TEST(ASCII85Decode, RoundTripsEveryLength)
{
    // The lengths cover an empty input, tails of one to three bytes, exact multiples of four, and
    // inputs long enough to contain line feeds.
    for (size_t n : {0, 1, 2, 3, 4, 5, 7, 8, 100, 4099}) {
        SCOPED_TRACE(n);
        std::string data = RandomBytes(n, unsigned(n));
        // Bytes 4 to 7 are a complete second group only from length 8 on; with 5 or 7 bytes the
        // memset would run past the end of the string.
        if (n >= 8)
            std::memset(data.data() + 4, 0, 4);  // a "z" group
        // Seven is no multiple of four, so reads end at changing places within a group.
        EXPECT_EQ(Decode<ASCII85Decode>(EncodeASCII85(data), 7), data);
    }
}

TEST(ASCII85Decode, BadInputIsDecodeError)
{
    // Form feed and zero are invalid here, though the hex decoder skips both. Digits run from "!"
    // to "u", which makes "v" (118) the first character too high. "s8W-\"" is one above the
    // largest value, exactly 2^32. In "87cURuu" even the short final group is too large, as 84 *
    // 85^4 = 4384852500 exceeds 2^32 - 1. The entry with a zero byte needs its explicit length, or
    // the string would end there.
    struct Case {
        std::string input;
        const char* message;
    } const cases[] = {
        {"8~>", "ASCII85Decode: Final partial group contains only 1 char"},
        {"87cUR8", "ASCII85Decode: Final partial group contains only 1 char"},
        {"87\f~>", "ASCII85Decode: Invalid character 12"},
        {std::string("87\0cUR~>", 8), "ASCII85Decode: Invalid character 0"},
        {"87cUR\x80", "ASCII85Decode: Invalid character 128"},
        {"87v", "ASCII85Decode: Invalid character 118"},
        {"8z~>", "ASCII85Decode: z in the middle of a group"},
        {"87~x", "ASCII85Decode: ~ not followed by >"},
        {"87~", "ASCII85Decode: ~ not followed by >"},
        {"uuuuu~>", "ASCII85Decode: Group value out of range"},
        {"s8W-\"~>", "ASCII85Decode: Group value out of range"},
        {"87cURuu~>", "ASCII85Decode: Group value out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        ExpectDecodeError<ASCII85Decode>(c.input, MvErr::DecodeErr, c.message);
    }
}

// A missing "~>" is an error, but one that comes only after all decoded bytes were delivered,
// whether the data ends with a full or a partial group.
TEST(ASCII85Decode, EndWithoutMarkerFailsAfterTheLastByte)
{
    // The sizes lie below, at and above the 4 or 5 bytes delivered, so the end of the data falls
    // both inside a read and exactly between two reads.
    for (int64_t chunk : {1, 2, 4, 5, 100}) {
        SCOPED_TRACE(chunk);
        for (const char* input : {"87cURD]", "87cUR"}) {
            SCOPED_TRACE(input);
            ASCII85Decode filter;
            filter.SetStream(MakeBuffer(input).Get());
            std::string out;
            EXPECT_EQ(ReadToError(&filter, chunk, &out), MvErr::EOFReached);
            // The five characters "87cUR" give four bytes; the longer input adds the partial group
            // "D]" for the "o".
            EXPECT_EQ(out, std::string("Hello").substr(0, std::strlen(input) == 5 ? 4 : 5));
        }
    }

    ASCII85Decode filter;
    filter.SetStream(MakeBuffer("87cUR~>").Get());
    EXPECT_EQ(ReadAll(&filter), "Hell");
    // Starts at -1 to show that Read really stores 0. After the marker further reads deliver
    // nothing and raise no error.
    int64_t got = -1;
    char byte;
    filter.Read(&byte, 1, &got);
    EXPECT_EQ(got, 0);
    // SetStream starts afresh.
    filter.SetStream(MakeBuffer("z~>").Get());
    EXPECT_EQ(ReadAll(&filter), std::string(4, '\0'));

    // Reading without a source is PtrInvalid, while Write is not offered by the decoder at all and
    // gives UndefProc.
    ASCII85Decode none;
    EXPECT_MV_ERROR(none.Read(&byte, 1), MvErr::PtrInvalid);
    EXPECT_MV_ERROR(none.Write(&byte, 1), MvErr::UndefProc);
}

TEST(ASCIIHexDecode, DecodesPairs)
{
    // A single digit before ">" counts as the high half of a byte, so "414>" ends in 0x40. Zero,
    // tab, line feed, form feed, carriage return and space are skipped between digits.
    struct Case {
        std::string input;
        std::string bytes;
    } const cases[] = {
        {"48 65 6c6C6F>", "Hello"}, {"414>", "\x41\x40"}, {std::string("4\0\t\n\f\r 1>", 9), "A"}, {">", ""},
        {"41>42", "A"}, {"", ""}, {"4142", "AB"},  // without ">": the bytes, then error 8 on the next Read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        for (int64_t chunk : {1, 2, 64}) {
            ASCIIHexDecode filter;
            MvObjectPtr<MvBuffer> source = MakeBuffer(c.input);
            filter.SetStream(source.Get());
            std::string out;
            const bool marked = c.input.find('>') != std::string::npos;
            // A marked input ends in reads of nothing, an unmarked one in error 8
            // once every byte was delivered.
            EXPECT_EQ(ReadToError(&filter, chunk, &out), marked ? 0 : int(MvErr::EOFReached));
            EXPECT_EQ(out, c.bytes);
            if (marked) {  // nothing is read after the end marker
                // For "41>42" this is 3, even with reads of 64 bytes: the decoder doesn't read
                // ahead, and "42" remains in the source for its next user.
                EXPECT_EQ(source->Tell(), int64_t(c.input.find('>') + 1));
            }
        }
    }
}

// Bad characters and a missing marker share one error code. A lone last digit is accepted only
// before ">", so "4" and "41 4" fail here although "414>" decodes.
TEST(ASCIIHexDecode, BadInputIsEOFReached)
{
    for (const char* input : {"4G>", "G1>", "41 4g 43>", "4", "41 4", "41~>"}) {
        SCOPED_TRACE(input);
        ExpectDecodeError<ASCIIHexDecode>(input, MvErr::EOFReached);
    }
    // The failure sticks: the next Read fails too.
    ASCIIHexDecode filter;
    filter.SetStream(MakeBuffer("41G").Get());
    char out[4];
    int64_t got = 0;
    // Asking for one byte takes the good "41" alone; the "G" is met only by the next Read.
    filter.Read(out, 1, &got);
    EXPECT_EQ(got, 1);
    EXPECT_MV_ERROR(filter.Read(out, 1, &got), MvErr::EOFReached);
    EXPECT_MV_ERROR(filter.Read(out, 1, &got), MvErr::EOFReached);

    ASCIIHexDecode none;
    EXPECT_MV_ERROR(none.Read(out, 1), MvErr::PtrInvalid);
}

// Checks the line breaks, that the marker appears only on Flush, and that the text doesn't depend
// on how the data is cut into writes.
TEST(ASCIIHexEncode, WritesLinesOf80DigitsAndTheMarkerOnFlush)
{
    std::string data(41, '\0');
    for (int i = 0; i < 41; ++i)
        data[size_t(i)] = char(i * 7);
    MvBuffer out;
    ASCIIHexEncode encoder;
    encoder.SetStream(&out);
    int64_t written = 0;
    encoder.Write(data.data(), 41, &written);
    // Counts the bytes taken from the caller, not the characters sent to the sink.
    EXPECT_EQ(written, 41);
    const std::string text = ContentOf(&out);
    // 41 bytes are 82 digits, and the line feed after the first 80 makes 83.
    ASSERT_EQ(text.size(), 83u);
    EXPECT_EQ(text.find('\n'), 80u);
    EXPECT_EQ(text.substr(0, 6), "00070e");
    EXPECT_EQ(text.substr(81), "18");  // 40 * 7 = 280 = 0x118
    encoder.Flush();
    EXPECT_EQ(ContentOf(&out), text + ">");
    EXPECT_EQ(Decode<ASCIIHexDecode>(ContentOf(&out)), data);

    // A byte at a time gives the same text.
    MvBuffer single;
    // The line before was left with two digits in it. The same text can only come out if SetStream
    // also restarts the count of digits in the line.
    encoder.SetStream(&single);
    for (char c : data)
        encoder.Write(&c, 1);
    EXPECT_EQ(ContentOf(&single), text);
    // This buffer was declared after the encoder and is destroyed first, so the encoder must let
    // go of it here.
    encoder.ReleaseStream();

    ASCIIHexEncode none;
    EXPECT_MV_ERROR(none.Write("x", 1), MvErr::PtrInvalid);
    // Differs from the base filter, whose Flush without a stream does nothing.
    EXPECT_MV_ERROR(none.Flush(), MvErr::PtrInvalid);
}

// The sink accepts five characters, which is two whole pairs and half of the third. Only bytes
// with both digits stored count, so 5 / 2 = 2.
TEST(ASCIIHexEncode, CountsOnlyBytesTheSinkTook)
{
    MvTestStream sink;
    sink.mAcceptLimit = 5;
    ASCIIHexEncode encoder;
    encoder.SetStream(&sink);
    int64_t written = -1;
    encoder.Write("\x01\x02\x03\x04", 4, &written);
    EXPECT_EQ(written, 2);
    EXPECT_EQ(sink.mWritten, "01020");
    encoder.ReleaseStream();
}

TEST(RunLengthDecode, DecodesRuns)
{
    // The longest literal run: its length byte 0x7f is 127 and announces 127 + 1 bytes.
    const std::string literal128 = RandomBytes(128, 5);
    // A length byte below 128 is followed by that many plus one literal bytes; above 128 the next
    // byte is repeated 257 - n times, so 0xfe = 254 gives three and 0x81 = 129 gives 128. 0x80
    // ends the data. The literals are split because a hex escape would swallow a following "a",
    // "b" or "c", and inputs with a zero byte need an explicit length.
    struct Case {
        std::string input;
        std::string bytes;
    } const cases[] = {
        {std::string("\x02"
                     "abc"
                     "\xfe"
                     "x"
                     "\x80",
             7),
            "abcxxx"},
        {std::string("\x00"
                     "q"
                     "\x80",
             3),
            "q"},
        {std::string("\x81"
                     "r"
                     "\x80",
             3),
            std::string(128, 'r')},
        {std::string("\xff"
                     "s"
                     "\x80",
             3),
            "ss"},
        {std::string("\x7f", 1) + literal128 + "\x80", literal128},
        {std::string("\x80"
                     "\x02"
                     "abc",
             5),
            ""},
        {std::string("\x01"
                     "ab"),
            "ab"},  // no end marker: the data simply ends
        {"", ""},
    };
    for (const Case& c : cases) {
        // The inputs contain control and zero bytes, so the trace names their size instead of
        // their text.
        SCOPED_TRACE(testing::Message() << c.input.size() << " input bytes");
        // A chunk of 1 spreads a run over many reads, 5 ends inside the second run of "abcxxx",
        // and 500 takes several runs in one read.
        for (int64_t chunk : {1, 5, 500})
            EXPECT_EQ(Decode<RunLengthDecode>(c.input, chunk), c.bytes);
    }

    // Nothing after the end-of-data byte is read.
    MvObjectPtr<MvBuffer> source = MakeBuffer(std::string("\x02"
                                                          "abc"
                                                          "\x80"
                                                          "\x01"
                                                          "zz",
        8));
    RunLengthDecode filter;
    filter.SetStream(source.Get());
    EXPECT_EQ(ReadAll(&filter, 2), "abc");
    // One length byte, three literals and the end byte make 5. The further Read below must leave
    // this position alone.
    EXPECT_EQ(source->Tell(), 5);
    char byte;
    int64_t got = -1;
    filter.Read(&byte, 1, &got);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(source->Tell(), 5);
}

// Data may end between runs but not within one: 0x02 announces three bytes and two follow, 0xfe
// lacks the byte to repeat, and in the last input a good run comes before the broken one.
TEST(RunLengthDecode, TruncatedRunIsGeneralErr)
{
    for (const std::string& input : {std::string("\x02"
                                                 "ab"),
             std::string("\xfe"), std::string("\x00", 1),
             std::string("\x01"
                         "ab"
                         "\x05"
                         "xyz")}) {
        SCOPED_TRACE(testing::Message() << input.size() << " input bytes");
        ExpectDecodeError<RunLengthDecode>(input, MvErr::GeneralErr);
    }
}

// A missing source is ArgErr here, not PtrInvalid as in the other decoders.
TEST(RunLengthDecode, NeedsASourceOnlyForANewRun)
{
    RunLengthDecode filter;
    char out[8];
    EXPECT_MV_ERROR(filter.Read(out, 1), MvErr::ArgErr);
    filter.SetStream(MakeBuffer("\x03"
                                "abcd")
                         .Get());
    int64_t got = 0;
    // The length byte 0x03 announces four bytes, so "cd" is still due after this read.
    filter.Read(out, 2, &got);
    EXPECT_EQ(std::string(out, size_t(got)), "ab");
    filter.ReleaseStream();  // the rest of the run goes with it
    EXPECT_MV_ERROR(filter.Read(out, 1), MvErr::ArgErr);
    // The first byte must be taken as a new length byte, not as part of the dropped run.
    filter.SetStream(MakeBuffer(std::string_view("\x00"
                                                 "z",
                                    2))
                         .Get());
    EXPECT_EQ(ReadAll(&filter), "z");
}

// Seek loads the block that contains the target, starting at a multiple of the block size: 5000
// lies in the block from 4096, so the source then stands at 8192.
TEST(MvBufferFilter, SeeksLoadAlignedBlocks)
{
    const std::string data = RandomBytes(10000, 1);
    MvObjectPtr<MvBuffer> source = MakeBuffer(data);
    MvBufferFilter filter(4096);
    filter.SetStream(source.Get());
    filter.Seek(5000, MvStream::kFromStart);
    EXPECT_EQ(filter.Tell(), 5000);
    EXPECT_EQ(source->Tell(), 8192);  // the block 4096..8191 was loaded
    EXPECT_EQ(filter.ReadByte(), uint8_t(data[5000]));
    filter.Seek(6000, MvStream::kFromStart);  // same block: no source access
    EXPECT_EQ(source->Tell(), 8192);
    EXPECT_EQ(filter.ReadByte(), uint8_t(data[6000]));

    // Offsets with kFromEnd count backwards from the end, so 1 means 9999. The kFromCurrent rows
    // start from the position of the row before (10000 - 10 = 9990, then 9990 - 4000 = 5990), so
    // the order of the rows matters.
    struct Case {
        int64_t offset;
        int origin;
        int64_t position;
    } const cases[] = {
        {0, MvStream::kFromStart, 0},
        {4095, MvStream::kFromStart, 4095},
        {4096, MvStream::kFromStart, 4096},
        {1, MvStream::kFromEnd, 9999},
        {10000, MvStream::kFromEnd, 0},
        {0, MvStream::kFromEnd, 10000},
        {-10, MvStream::kFromCurrent, 9990},
        {-4000, MvStream::kFromCurrent, 5990},
        {3, MvStream::kFromCurrent, 5993},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.origin);
        filter.Seek(c.offset, c.origin);
        EXPECT_EQ(filter.Tell(), c.position);
        char piece[20];
        int64_t got = 0;
        filter.Read(piece, 20, &got);
        // Near the end fewer than 20 bytes remain, and at 10000 the expected text is empty. From
        // 4095 the read crosses into the next block.
        const std::string expected = data.substr(size_t(c.position), 20);
        EXPECT_EQ(std::string(piece, size_t(got)), expected);
        // Undoes the advance of the Read, so that the next relative row starts from the listed
        // position.
        filter.Seek(c.position, MvStream::kFromStart);
    }
    EXPECT_MV_ERROR(filter.Seek(-1, MvStream::kFromStart), MvErr::ArgErr);
    // One more than the length would lead to position -1.
    EXPECT_MV_ERROR(filter.Seek(10001, MvStream::kFromEnd), MvErr::ArgErr);
}

TEST(MvBufferFilter, ReadsLikeItsSource)
{
    const std::string data = RandomBytes(5000, 2);
    // With blocks of 100 the reads fall inside a block, across its border, on it, and beyond the
    // whole data.
    for (int64_t chunk : {1, 7, 100, 4096, 9000}) {
        SCOPED_TRACE(chunk);
        MvBufferFilter filter(100);
        filter.SetStream(MakeBuffer(data).Get());
        EXPECT_EQ(ReadAll(&filter, chunk), data);
        EXPECT_EQ(filter.Tell(), 5000);
        EXPECT_EQ(filter.ReadByte(), -1);
    }
    // Over a stream without inline path, byte by byte.
    MvTestStream plain(data);
    MvBufferFilter filter(64);
    filter.SetStream(&plain);
    std::string out;
    // An int keeps the byte 0xFF, which is 255, apart from the -1 that marks the end.
    for (int c; (c = filter.ReadByte()) >= 0;)
        out += char(c);
    EXPECT_EQ(out, data);
    // 78 full blocks make 4992 bytes, one more read fetches the last 8, and a final one finds the
    // end: 80 in all.
    EXPECT_EQ(plain.mReadCalls, 5000 / 64 + 2);
    filter.ReleaseStream();
}

// A position inside a block beyond the loaded bytes delivers nothing.
TEST(MvBufferFilter, NothingBeyondTheLoadedBytes)
{
    MvObjectPtr<MvBuffer> source = MakeBuffer("0123456789");
    MvBufferFilter filter(8);
    filter.SetStream(source.Get());
    filter.Seek(3, MvStream::kFromStart);  // loads block 0 first
    EXPECT_EQ(filter.ReadByte(), '3');
    // Seeking past the end is accepted. Position 12 is index 4 in its block, of which only 2 bytes
    // are loaded, so reads deliver nothing and the position stays.
    filter.Seek(12, MvStream::kFromStart);  // block 8 holds 2 bytes
    char out[4];
    int64_t got = -1;
    filter.Read(out, 4, &got);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(filter.ReadByte(), -1);
    EXPECT_EQ(filter.Tell(), 12);
    filter.Seek(9, MvStream::kFromStart);
    EXPECT_EQ(filter.ReadByte(), '9');

    // Writes go straight to the source.
    MvBuffer sink;
    MvBufferFilter writer(8);
    writer.SetStream(&sink);
    writer.Write("abc", 3);
    // The bytes are there without a Flush, so writes are not held back in the block.
    EXPECT_EQ(ContentOf(&sink), "abc");
    writer.ReleaseStream();

    MvBufferFilter none(8);
    EXPECT_MV_ERROR(none.Read(out, 1), MvErr::PtrInvalid);
    EXPECT_MV_ERROR(none.Seek(0, MvStream::kFromEnd), MvErr::PtrInvalid);
    EXPECT_MV_ERROR(MvBufferFilter(0), MvErr::ArgErr);
}

// The stream remembers just the last delivered byte, so the only Seek it accepts is one step back,
// and only once after each delivery.
TEST(MvSeekableStream, StepsBackOneByte)
{
    MvSeekableStream stream;
    stream.SetStream(MakeBuffer("abcdef").Get());
    EXPECT_MV_ERROR(stream.Seek(-1, MvStream::kFromCurrent), MvErr::ArgErr);  // nothing delivered yet
    char out[8];
    int64_t got = 0;
    stream.Read(out, 3, &got);
    EXPECT_EQ(std::string(out, 3), "abc");
    stream.Seek(-1, MvStream::kFromCurrent);
    EXPECT_EQ(stream.Tell(), 2);
    EXPECT_MV_ERROR(stream.Seek(-1, MvStream::kFromCurrent), MvErr::ArgErr);
    // The first byte comes from the remembered "c", the second from the source.
    stream.Read(out, 2, &got);
    EXPECT_EQ(std::string(out, size_t(got)), "cd");
    EXPECT_EQ(stream.Tell(), 4);
    // A byte was delivered since the last step back, so these are refused for their offset or
    // origin. They also leave the position alone, as the next reads show.
    const std::pair<int, int> badSeeks[] = {{0, 0}, {-2, 2}, {1, 2}, {0, 1}, {-1, 0}};
    for (auto [offset, origin] : badSeeks) {
        SCOPED_TRACE(testing::Message() << offset << " " << origin);
        EXPECT_MV_ERROR(stream.Seek(offset, origin), MvErr::ArgErr);
    }
    // Skipping also remembers the last byte.
    stream.Read(nullptr, 1, &got);
    stream.Seek(-1, MvStream::kFromCurrent);
    stream.Read(out, 8, &got);
    EXPECT_EQ(std::string(out, size_t(got)), "ef");
    EXPECT_EQ(stream.Tell(), 6);
    // At the end a step back gives the last byte again.
    stream.Read(out, 8, &got);
    // An empty read at the end does not wipe the remembered byte, so the step back still yields
    // "f".
    EXPECT_EQ(got, 0);
    stream.Seek(-1, MvStream::kFromCurrent);
    stream.Read(out, 8, &got);
    EXPECT_EQ(std::string(out, size_t(got)), "f");
    EXPECT_MV_ERROR(stream.Write("x", 1), MvErr::UndefProc);

    MvSeekableStream none;
    EXPECT_MV_ERROR(none.Read(out, 1), MvErr::PtrInvalid);
}
