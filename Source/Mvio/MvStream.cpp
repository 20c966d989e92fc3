/*
 * Supplies the stream operations that can be built from the virtual Read and Write alone: text and
 * number output, copying, searching, word parsing and binary values. The functions keep no state
 * between calls, so the position of the stream is all that carries over, and each continues where
 * the previous one stopped. They read no further than they need, byte by byte where the end
 * depends on the content. MvStreamImplemented gives subclasses raising defaults, on which its
 * seekability test relies.
 */
#include "Mvio/MvStream.h"

#include <charconv>
#include <cstring>
#include <memory>

#include "MvCore/MvError.h"
#include "MvData/MvArray.h"

namespace {

// Byte orders of binary values: 1 little endian, any other value (0 by convention) big endian.
bool IsLittle(int byteOrder) { return byteOrder == kMvLittleEndian; }
// Both sides are first reduced to little or not little, so every value that IsLittle rejects
// counts as the same big-endian order.
bool IsHostOrder(int byteOrder) { return IsLittle(byteOrder) == IsLittle(kMvHostByteOrder); }

// The longest value, -9223372036854775808, takes 20 characters and fits the 24. to_chars adds no
// terminator, so the length must come from the returned pointer.
template <class T>
void WriteNumber(MvStream& stream, T value)
{
    char text[24];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    stream.Write(text, result.ptr - text);
}

bool IsBlankByte(int c) { return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' '; }

}  // namespace

MV_IMPLEMENT_CLASS(MvStream, MvObject)

const uint8_t* MvStream::ReadView(int64_t, int64_t* got)
{
    *got = 0;
    // Null with a count of 0 tells the caller that no view is offered; got is written
    // unconditionally and must not be null.
    return nullptr;
}

MvString MvStream::GetName() const { return MvString("MvStream"); }

MvStream& MvStream::operator<<(const MvString& text)
{
    Write(text.c_str(), text.GetLength());
    return *this;
}

MvStream& MvStream::operator<<(const char* text)
{
    if (text)
        Write(text, int64_t(std::strlen(text)));
    return *this;
}

MvStream& MvStream::operator<<(int value)
{
    WriteNumber(*this, value);
    return *this;
}

MvStream& MvStream::operator<<(long long value)
{
    WriteNumber(*this, value);
    return *this;
}

void MvStream::WriteString(const MvString& text) { Write(text.c_str(), text.GetLength()); }

// A positive count copies that many bytes and accepts partial reads, ending early only when a read
// gives nothing. A count of 0 or less copies until the first read shorter than chunk; failOnShort
// and progress play no part then.
void MvStream::CopyTo(MvStream* dest, int64_t count, int64_t chunk, bool failOnShort,
    const std::function<void(double fraction)>& progress)
{
    if (!dest)
        MV_RAISE(ArgErr, "no destination stream");
    if (chunk < 0)
        MV_RAISE(ArgErr, "negative chunk size");
    if (chunk == 0)
        chunk = 1024;
    const std::unique_ptr<char[]> buffer(new char[size_t(chunk)]);
    int64_t remaining = count;
    for (;;) {
        const int64_t want = (count > 0 && remaining < chunk) ? remaining : chunk;
        int64_t got = 0;
        Read(buffer.get(), want, &got);
        dest->Write(buffer.get(), got);
        if (count > 0) {
            remaining -= got;
            if (remaining <= 0)
                break;
            if (got == 0) {
                if (failOnShort)
                    MV_RAISE(IOErr, "IOErr");
                break;
            }
            // The last piece leaves the loop before this call, so 1.0 is not reported: 2500 bytes
            // in chunks of 1024 report 0.4096 and 0.8192 only.
            if (progress)
                progress(double(count - remaining) / double(count));
        } else if (got < want) {
            break;
        }
    }
}

MV_IMPLEMENT_CLASS(MvStreamImplemented, MvStream)

void MvStreamImplemented::Read(void*, int64_t, int64_t*) { MV_RAISE(UndefProc, "Read"); }

void MvStreamImplemented::Write(const void*, int64_t, int64_t*) { MV_RAISE(UndefProc, "Write"); }

void MvStreamImplemented::Seek(int64_t, int) { MV_RAISE(UndefProc, "Seek"); }

int64_t MvStreamImplemented::Tell() { MV_RAISE(UndefProc, "Tell"); }

// Tries a seek that moves nothing and takes an MvError as a no. A subclass that overrides Seek
// therefore becomes seekable without overriding this; other exception types pass through.
bool MvStreamImplemented::IsSeekable()
{
    try {
        Seek(0, kFromCurrent);
        return true;
    } catch (const MvError&) {
        return false;
    }
}

void StreamPrintf(MvStream* stream, const char* format, ...)
{
    if (!stream || !format)
        return;
    va_list args;
    va_start(args, format);
    MvString text;
    // va_end has to run on the failing path too, hence the catch and rethrow. Formatting is
    // complete before anything is written, so a failure leaves the stream untouched.
    try {
        text = MvString::FormatV(format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    stream->WriteString(text);
}

void StreamWriteText(MvStream* stream, const char* text)
{
    if (stream && text)
        stream->Write(text, int64_t(std::strlen(text)));
}

bool StreamFindText(MvStream* stream, const MvString& text)
{
    if (!stream)
        MV_RAISE(ArgErr, "no stream");
    const int length = text.GetLength();
    if (length == 0)
        return true;
    const char* wanted = text.c_str();
    // The window holds the last length bytes read; the stream is read one byte at a time
    // so that it stops right after the match.
    const std::unique_ptr<char[]> window(new char[size_t(length)]);
    int64_t got = 0;
    stream->Read(window.get(), length, &got);
    if (got < length)
        return false;
    for (;;) {
        if (std::memcmp(window.get(), wanted, size_t(length)) == 0)
            return true;
        // Slides the window by one byte; the ranges overlap, which memmove permits. Searching "ab"
        // in "xxabc" compares "xx", "xa", "ab" and leaves "c" as the next byte to read.
        std::memmove(window.get(), window.get() + 1, size_t(length) - 1);
        stream->Read(window.get() + length - 1, 1, &got);
        if (got < 1)
            return false;
    }
}

MvString StreamReadWord(MvStream* stream, bool quotes, const MvString& delimiters)
{
    if (!stream)
        MV_RAISE(ArgErr, "no stream");
    const char* set = delimiters.IsEmpty() ? " \t\n\r" : delimiters.c_str();
    const size_t setLength = delimiters.IsEmpty() ? 4 : size_t(delimiters.GetLength());
    // memchr with an explicit length keeps the terminator of the set out of the comparison, so a
    // NUL byte is not taken for a delimiter.
    const auto isDelimiter = [set, setLength](int c) { return std::memchr(set, c, setLength) != nullptr; };

    unsigned char c = 0;
    int64_t got = 0;
    // Skips delimiters that are blank; one that is not blank stands for an empty word and is
    // consumed. With the set ", " the input "  ,x" gives an empty word first and "x" on the next
    // call.
    for (;;) {
        stream->Read(&c, 1, &got);
        if (got < 1 || c == 0)
            return MvString();
        if (!isDelimiter(c))
            break;
        if (!IsBlankByte(c))
            return MvString();
    }

    // Bytes are gathered in a small chunk and appended, so a word has no length limit.
    constexpr int kChunk = 98;
    char chunk[kChunk];
    int used = 0;
    MvString word;
    const auto store = [&](unsigned char b) {
        if (used == kChunk) {
            word.Append(chunk, used);
            used = 0;
        }
        chunk[used++] = char(b);
    };

    const bool quoted = quotes && c == '"';
    store(c);
    bool escaped = false;
    for (;;) {
        stream->Read(&c, 1, &got);
        if (got < 1)
            break;
        // A quoted word keeps its quotes and backslashes and ignores delimiters. The byte after a
        // backslash is stored unexamined, so an escaped quote does not end the word.
        if (quoted) {
            if (escaped) {
                store(c);
                escaped = false;
                continue;
            }
            if (c == 0)
                break;
            store(c);
            if (c == '"')
                break;
            if (c == '\\')
                escaped = true;
        } else {
            // A NUL ends the word as well: the result is a text.
            if (c == 0 || isDelimiter(c))
                break;
            store(c);
        }
    }
    // Appends what store has not yet flushed. The delimiter that ended an unquoted word has been
    // read from the stream but is not part of the result.
    word.Append(chunk, used);
    return word;
}

uint16_t StreamReadUInt16(MvStream* stream, bool failOnShort, int byteOrder)
{
    if (!stream)
        MV_RAISE(ArgErr, "no stream");
    // Starting from 0 defines the bytes a tolerated short read leaves out: a lone 0x12 read as big
    // endian gives 0x1200, an ended stream gives 0.
    uint16_t value = 0;
    int64_t got = 0;
    stream->Read(&value, 2, &got);
    if (got < 2 && failOnShort)
        MV_RAISE(FormatErr, "short read of a 16-bit value");
    return IsHostOrder(byteOrder) ? value : ByteSwap16(value);
}

void StreamWriteUInt16(MvStream* stream, uint16_t value, int byteOrder)
{
    if (!stream)
        MV_RAISE(ArgErr, "no stream");
    // The swap is made on a copy laid out in stream order, so 0x1234 in big endian goes out as 12
    // 34 on either kind of host.
    const uint16_t stored = IsHostOrder(byteOrder) ? value : ByteSwap16(value);
    stream->Write(&stored, 2);
}

MvString StreamReadUTF16String(MvStream* stream, int byteOrder, bool failOnShort)
{
    if (!stream)
        MV_RAISE(ArgErr, "no stream");
    unsigned char countBytes[4] = {};
    int64_t got = 0;
    stream->Read(countBytes, 4, &got);
    if (got < 4 && failOnShort)
        MV_RAISE(FormatErr, "short read of a UTF-16 string length");
    // The length is big endian whatever byteOrder says, which applies to the units alone. It
    // counts 16-bit units, not bytes: 00 00 00 05 announces ten bytes.
    const uint32_t count = uint32_t(countBytes[0]) << 24 | uint32_t(countBytes[1]) << 16 |
                           uint32_t(countBytes[2]) << 8 | countBytes[3];
    if (count == 0)
        return MvString();
    // Read unit by unit: a hostile count cannot make us allocate more than the stream holds.
    MvArray<char16_t> units;
    for (uint32_t i = 0; i < count; ++i) {
        // Reset for each unit, so that when the stream ends in the middle of one, the missing byte
        // is 0 and not left from the previous unit.
        uint16_t unit = 0;
        stream->Read(&unit, 2, &got);
        if (got < 2) {
            if (failOnShort)
                MV_RAISE(FormatErr, "short read of a UTF-16 string");
            if (got <= 0)
                break;  // the stream has ended: the remaining units all read as 0
        }
        units.Append(IsHostOrder(byteOrder) ? unit : ByteSwap16(unit));
    }
    int n = units.GetSize();
    const char16_t* data = units.GetData();
    // Trailing zeros, such as a stored terminator, are dropped; zeros further in become spaces
    // below. The units 'A', 0, 'B', 0 give n = 3 and the text "A B".
    while (n > 0 && data[n - 1] == 0)
        --n;
    char16_t* writable = units.GetData();
    for (int i = 0; i < n; ++i)
        if (writable[i] == 0)
            writable[i] = u' ';
    return MvString(writable, n);
}

void StreamWriteUTF16String(MvStream* stream, const MvString& text, bool terminator, int byteOrder)
{
    if (!stream)
        MV_RAISE(ArgErr, "no stream");
    MvArray<char16_t> units;
    text.ToUTF16(units, byteOrder, false, terminator);
    // Taken after the conversion, so the count covers whatever ToUTF16 put into the array, a
    // terminator included. ToUTF16 was given byteOrder, so the units are written as they lie in
    // memory, without another swap.
    const uint32_t count = uint32_t(units.GetSize());
    const unsigned char countBytes[4] = {uint8_t(count >> 24), uint8_t(count >> 16), uint8_t(count >> 8),
                                         uint8_t(count)};
    stream->Write(countBytes, 4);
    if (count > 0)
        stream->Write(units.GetData(), int64_t(count) * 2);
}
