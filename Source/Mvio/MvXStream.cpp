/*
 * Reads and writes text on top of another stream, keeping a small stack of saved positions, the
 * output column and the line-length limit beside it. Words, lines and single characters are drawn
 * one byte at a time from SourceByte, while formatted output runs through VPrintf and WriteText
 * into Write, the one place that moves the column. Without a source the reading side raises
 * EOFReached, but Write returns quietly and GetChar answers -1. A change of source drops the saved
 * positions, since they are offsets into the old one.
 */
#include "Mvio/MvXStream.h"

#include <cstring>

#include "MvCore/MvError.h"

namespace {

bool IsSeparator(int c) { return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' '; }

}  // namespace

void* MvXStream::Cast(const char* className)
{
    if (ClassNameEquals(className, kClassName))
        return this;
    return MvFilter::Cast(className);
}

MvXStream::MvXStream(MvStream* source, bool adopt) { MvXStream::SetStream(source, adopt); }

void MvXStream::SetStream(MvStream* stream, bool adopt)
{
    mPositionCount = 0;
    MvFilter::SetStream(stream, adopt);
}

void MvXStream::Read(void* dest, int64_t count, int64_t* got)
{
    MvStream* source = GetStream();
    if (!source)
        MV_RAISE(EOFReached, "MvXStream without source");
    source->Read(dest, count, got);
}

void MvXStream::Write(const void* src, int64_t count, int64_t* written)
{
    MvStream* source = GetStream();
    if (!source)
        return;
    if (mLineLength > 0 && count > 0 && src) {
        const auto* bytes = static_cast<const char*>(src);
        // Walks back to the last line end in the block. For "ab\ncd" i stops at 3, so the column
        // becomes 5 - 3 = 2; a block without a line end adds its full count instead.
        int64_t i = count;
        while (i > 0 && bytes[i - 1] != '\n' && bytes[i - 1] != '\r')
            --i;
        mColumn = i > 0 ? count - i : mColumn + count;
    }
    source->Write(src, count, written);
}

void MvXStream::Seek(int64_t offset, int origin)
{
    MvStream* source = GetStream();
    if (!source)
        MV_RAISE(EOFReached, "MvXStream without source");
    source->Seek(offset, origin);
}

int64_t MvXStream::Tell()
{
    MvStream* source = GetStream();
    if (!source)
        MV_RAISE(EOFReached, "MvXStream without source");
    return source->Tell();
}

int MvXStream::GetChar()
{
    if (!GetStream())
        return -1;
    try {
        return SourceByte();
    } catch (const MvError&) {
        return -1;
    }
}

void MvXStream::PushBack()
{
    if (mPositionCount >= kMaxPositions)
        MV_RAISE(BufferError, "too many saved positions");
    const int64_t position = Tell();
    mPositions[mPositionCount++] = position;
}

void MvXStream::PopBack()
{
    if (mPositionCount <= 0)
        MV_RAISE(BufferError, "no saved position");
    // The entry is dropped after the seek, so a failed seek keeps it and PopBack can be tried
    // again.
    Seek(mPositions[mPositionCount - 1], kFromStart);
    --mPositionCount;
}

void MvXStream::SkipTo(const char* word)
{
    if (!word)
        MV_RAISE(ArgErr, "null word");
    constexpr int64_t kWordSize = 100;
    char token[kWordSize];
    for (;;) {
        int64_t length = 0;
        try {
            // An MvError of whatever kind ends the search as NotFound, including the one for a
            // word of 100 bytes or more, which does not fit into token.
            length = ReadToken(token, kWordSize, nullptr, false);
        } catch (const MvError&) {
            MV_RAISE(NotFound, "word not found");
        }
        if (std::strcmp(token, word) == 0)
            return;
        if (length == 0)  // only the end of the stream gives an empty word
            MV_RAISE(NotFound, "word not found");
    }
}

int64_t MvXStream::ReadToken(char* buffer, int64_t size, int* delimiter, bool quotes)
{
    if (size <= 0)
        MV_RAISE(BufferTooSmall, "no room for a word");
    if (!GetStream())
        MV_RAISE(EOFReached, "MvXStream without source");
    if (delimiter)
        *delimiter = 0;
    int64_t stored = 0;
    bool quoted = false;
    bool escaped = false;
    const auto store = [&](int c) {
        if (buffer)
            buffer[stored] = char(c);
        // Without a buffer only unquoted words count against size.
        if (buffer || !quoted) {
            // Keeps one byte free for the terminator: with size 4 the word "abc" brings stored to
            // 3 and fits, while a fourth byte makes it 4 and raises.
            if (++stored >= size)
                MV_RAISE(BufferTooSmall, "word longer than the buffer");
        }
    };
    const auto finish = [&]() {
        if (buffer)
            buffer[stored] = 0;
        return stored;
    };
    for (;;) {
        const int c = SourceByte();
        if (c < 0)
            return finish();
        if (quoted) {
            // Tested first, so an escaped quote or NUL is stored as data. The six bytes "a\"b" in
            // the stream give the five bytes "a"b", the backslash gone.
            if (escaped) {
                store(c);
                escaped = false;
            } else if (c == 0) {
                return finish();
            } else if (c == '\\') {
                escaped = true;
            } else {
                store(c);
                if (c == '"')
                    return finish();
            }
            continue;
        }
        if (IsSeparator(c)) {
            if (stored == 0)
                continue;
            if (delimiter)
                *delimiter = c;
            return finish();
        }
        if (stored == 0 && quotes && c == '"')
            quoted = true;
        store(c);
    }
}

int64_t MvXStream::ReadLine(char* buffer, int64_t size)
{
    if (buffer && size <= 0)
        MV_RAISE(BufferTooSmall, "no room for a line");
    if (!GetStream())
        MV_RAISE(EOFReached, "MvXStream without source");
    int64_t stored = 0;
    const auto finish = [&]() {
        if (buffer)
            buffer[stored] = 0;
        return stored;
    };
    while (stored < size) {
        int c = 0;
        try {
            c = SourceByte();
        } catch (const MvError&) {
            if (stored == 0)
                throw;
            return finish();  // the line so far
        }
        if (c == '\n' || c == '\r') {
            // Terminated before the look ahead, so the buffer holds a finished line even when the
            // next read raises.
            finish();
            // Two different line-end bytes in a row are one line end, two equal ones are two: CR
            // LF closes one line, LF LF closes a line and an empty one after it.
            const int partner = c == '\n' ? '\r' : '\n';
            int next = -1;
            try {
                next = SourceByte();
            } catch (const MvError&) {
                if (stored == 0)
                    throw;
                return stored;
            }
            // Any other byte starts the next line. The step back is not swallowed: a
            // byte that could not be given back would be lost.
            if (next >= 0 && next != partner)
                Seek(-1, kFromCurrent);
            return stored;
        }
        // A NUL ends the line just as the end of the stream does. Both can give length 0, as an
        // empty line does, so the result alone does not tell them apart.
        if (c < 0 || c == 0)
            return finish();
        if (buffer)
            buffer[stored] = char(c);
        ++stored;
    }
    if (buffer)
        MV_RAISE(BufferTooSmall, "line longer than the buffer");
    return stored;
}

void MvXStream::WriteText(const char* text)
{
    if (text)
        WriteText(text, int64_t(std::strlen(text)));
}

void MvXStream::WriteText(const char* text, int64_t length)
{
    // The text is not split: with a limit of 10 and column 7, four bytes (11) go on a new line and
    // three (10) stay. The line feed passes through Write, which sets the column back to 0.
    if (mLineLength > 0 && mLineLength < mColumn + length)
        Write("\n", 1);
    Write(text, length);
}

void MvXStream::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    try {
        VPrintf(format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void MvXStream::VPrintf(const char* format, va_list args)
{
    if (!format)
        return;
    // Sized first: long output is written whole.
    const MvString text = MvString::FormatV(format, args);
    WriteText(text.c_str(), text.GetLength());
}

void MvXStream::SetLineLength(int64_t length) { mLineLength = length; }

int64_t MvXStream::GetColumn() { return mColumn; }
