#pragma once

#include <cstdint>
#include <functional>

#include "MvCore/MvObject.h"


// A byte source and sink. Counts and positions are 64-bit; a short read is the end of
// the data, not an error. Seek origins: 0 from the start, 1 from the end (position =
// length - offset), 2 relative to the current position.
class MV_EXPORT MvStream : public MvObject {
    MV_DECLARE_CLASS(MvStream)
public:
    static constexpr int kFromStart = 0;
    static constexpr int kFromEnd = 1;
    static constexpr int kFromCurrent = 2;

    MvString GetName() const override;

    // A null dest skips the bytes (where the stream allows it).
    virtual void Read(void* dest, int64_t count, int64_t* got = nullptr) = 0;
    virtual void Write(const void* src, int64_t count, int64_t* written = nullptr) = 0;
    virtual void Seek(int64_t offset, int origin) = 0;
    virtual int64_t Tell() = 0;
    virtual bool IsSeekable() = 0;
    // A run of the next bytes where the stream holds them in memory, consumed as a Read of
    // them would: up to count bytes at the pointer, their number in *got (0 at the end),
    // valid until the stream is used again. Null (and *got 0) where the stream keeps no
    // bytes in memory: then Read gives them. A subclass that changes what Read does
    // changes this too.
    virtual const uint8_t* ReadView(int64_t count, int64_t* got);

    // Write the bytes of the text, without terminator; numbers in "%d" / "%lld" form.
    MvStream& operator<<(const MvString& text);
    MvStream& operator<<(const char* text);
    MvStream& operator<<(int value);
    MvStream& operator<<(long long value);
    void WriteString(const MvString& text);

    // Copies count bytes (count <= 0: everything up to the end) from this stream into
    // dest through one buffer of chunk bytes (0: 1024). A source that ends before count
    // bytes is MvErr::IOErr with failOnShort, else the end of the copy. With count > 0 the
    // progress callback, when given, hears the fraction done after each chunk (a caller
    // with an MvProgress passes [&](double f) { progress->SetProgress(f); }).
    void CopyTo(MvStream* dest, int64_t count = 0, int64_t chunk = 0, bool failOnShort = false,
        const std::function<void(double fraction)>& progress = {});
};

// A stream whose operations fail with MvErr::UndefProc unless a subclass provides them.
class MV_EXPORT MvStreamImplemented : public MvStream {
    MV_DECLARE_CLASS(MvStreamImplemented)
public:
    void Read(void* dest, int64_t count, int64_t* got = nullptr) override;
    void Write(const void* src, int64_t count, int64_t* written = nullptr) override;
    void Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    // True when Seek(0, kFromCurrent) succeeds.
    bool IsSeekable() override;
};

// printf-style text in the C numeric conventions, written whole; a null stream does nothing.
MV_EXPORT void StreamPrintf(MvStream* stream, const char* format, ...) MV_PRINTF_FORMAT(2, 3);
// The bytes of a C text; a null stream or text does nothing.
MV_EXPORT void StreamWriteText(MvStream* stream, const char* text);
// Reads on to just past the first occurrence of text; false when the stream ends first
// (it is then at its end). An empty text is found at once. Null stream: MvErr::ArgErr.
MV_EXPORT bool StreamFindText(MvStream* stream, const MvString& text);
// One word, ended by a byte of delimiters (" \t\n\r" when empty) or the end of the
// stream. Leading blank, tab, LF and CR that are delimiters are skipped; any other
// delimiter or a NUL before the word gives the empty word. With quotes a word that
// begins with a double quote runs to the next unescaped one, quotes and backslashes
// kept in the word.
MV_EXPORT MvString StreamReadWord(MvStream* stream, bool quotes, const MvString& delimiters = MvString());
// One 16-bit value in the given byte order. A short read is MvErr::FormatErr with failOnShort,
// else the missing bytes count as 0. Null stream: MvErr::ArgErr.
MV_EXPORT uint16_t StreamReadUInt16(MvStream* stream, bool failOnShort, int byteOrder);
MV_EXPORT void StreamWriteUInt16(MvStream* stream, uint16_t value, int byteOrder);
// UTF-16 strings: a big-endian 32-bit unit count, then the units in byteOrder. Reading
// drops trailing zero units and turns inner ones into blanks.
MV_EXPORT MvString StreamReadUTF16String(MvStream* stream, int byteOrder, bool failOnShort);
MV_EXPORT void StreamWriteUTF16String(MvStream* stream, const MvString& text, bool terminator, int byteOrder);
