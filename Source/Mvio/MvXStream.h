#pragma once

#include <cstdarg>
#include <cstdint>

#include "Mvio/MvFilter.h"

// The typed text reader and writer over a source stream: single characters, words with
// optional double quotes, lines with any of the line ends CR LF, LF CR, CR and LF, saved
// positions to return to, and text output with an optional line-length limit. Read, Seek
// and Tell go to the source (MvErr::EOFReached without one).
class MV_EXPORT MvXStream : public MvFilter {
public:
    static constexpr const char* kClassName = "MvXStream";
    void* Cast(const char* className) override;

    static constexpr int kMaxPositions = 10;

    explicit MvXStream(MvStream* source = nullptr, bool adopt = false);

    void Read(void* dest, int64_t count, int64_t* got = nullptr) override;
    // Without a source nothing happens (and the count is not set).
    void Write(const void* src, int64_t count, int64_t* written = nullptr) override;
    void Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    // Also empties the saved positions.
    void SetStream(MvStream* stream, bool adopt = false) override;

    // The next byte as 0..255; -1 at the end of the stream or when the read fails.
    virtual int GetChar();
    // Saves the position (MvErr::BufferError with 10 saved) / returns to the last saved one and
    // drops it (MvErr::BufferError with none).
    virtual void PushBack();
    virtual void PopBack();
    // Reads words (at most 99 bytes, no quotes) until one equals word, leaving the stream
    // just after it; MvErr::NotFound when the stream ends or a read fails first, 3 for a null word.
    virtual void SkipTo(const char* word);
    // Reads one word into buffer (null: skipped) as a C text and returns its length.
    // NUL, tab, LF, CR and blank separate words; the one that ended the word goes to
    // *delimiter (0 at the end of the stream). With quotes a word that begins with a
    // double quote runs to the closing one, which is kept and not followed by a delimiter
    // read; a backslash is dropped and keeps the next byte as it is. A word that does not
    // fit with its terminator into size bytes is MvErr::BufferTooSmall.
    virtual int64_t ReadToken(char* buffer, int64_t size, int* delimiter = nullptr, bool quotes = false);
    // Reads one line into buffer (null: skipped, at most size bytes) as a C text without
    // its line end and returns its length. A line that does not fit with its terminator
    // into size bytes is MvErr::BufferTooSmall. A read failure after some bytes of the line ends the
    // line. At the end of the stream the position does not move.
    virtual int64_t ReadLine(char* buffer, int64_t size);
    // Writes the text, first a line feed when a line length is set and the text would
    // pass it.
    virtual void WriteText(const char* text);
    virtual void Printf(const char* format, ...) MV_PRINTF_FORMAT(2, 3);
    virtual void VPrintf(const char* format, va_list args);
    // 0 switches the wrapping (and the column count) off.
    virtual void SetLineLength(int64_t length);
    virtual int64_t GetColumn();

private:
    void WriteText(const char* text, int64_t length);

    int64_t mPositions[kMaxPositions] = {};
    int32_t mPositionCount = 0;
    int64_t mColumn = 0;
    int64_t mLineLength = 0;
};
